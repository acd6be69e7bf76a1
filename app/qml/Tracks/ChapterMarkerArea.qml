pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views
import "../Controls"

// The chapter lane at the top of the timeline (content coordinates): Control+click or its menu
// adds a chapter, a plain click deselects them.
Item {
    id: lane
    objectName: "chapterLane"
    required property real pixelsPerSecond
    property alias chapterList: chapters
    clip: true

    ChapterListViewModel {
        id: chapters
        project: Project
    }
    Connections {
        target: Project
        function onDeselectChapter() { chapters.deselectChapter() }
    }

    MouseArea {
        id: laneArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onPressed: (mouse) => {
            tip.visible = false
            if (mouse.button === Qt.RightButton) {
                laneMenu.time = mouse.x / lane.pixelsPerSecond
                laneMenu.popup()
            } else if (mouse.modifiers & Qt.ControlModifier) {
                chapters.addChapterAt(mouse.x / lane.pixelsPerSecond)
            } else {
                chapters.deselectChapter()
            }
        }
        onPositionChanged: (mouse) => {
            tip.visible = false
            tip.x = mouse.x + 12
            tip.y = mouse.y + 16
            tipTimer.restart()
        }
        onExited: {
            tipTimer.stop()
            tip.visible = false
        }
        Timer {
            id: tipTimer
            interval: 800
            onTriggered: tip.visible = laneArea.containsMouse
        }
        BorderedToolTip {
            id: tip
            objectName: "chapterLaneToolTip"
            delay: 0
            text: "The Chapter Track\nAdd chapters by [" + ViewContext.platformSpecificKeyName("Ctrl") + "+Click]."
        }
    }
    Menu {
        id: laneMenu
        objectName: "chapterLaneMenu"
        property real time: 0
        MenuItem { objectName: "addChapterItem"; text: "Add Chapter"; onTriggered: chapters.addChapterAt(laneMenu.time) }
    }

    Repeater {
        id: markers
        model: chapters
        ChapterMarker {
            required property var model
            chapter: model.chapter
            chapterList: chapters
            pixelsPerSecond: lane.pixelsPerSecond
            height: lane.height - 5 - 3
            y: 5
        }
    }
}
