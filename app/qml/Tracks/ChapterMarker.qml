import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import "../Fonts"

// One chapter: a flag with its title that can be selected, dragged along the timeline and
// renamed.
Item {
    id: marker
    objectName: "chapterMarker"
    required property var chapter
    required property ChapterListViewModel chapterList
    required property real pixelsPerSecond
    // The drag's distance in whole pixels, never before the timeline's start.
    property real dragOffset: 0
    property bool editing: false
    readonly property bool selected: chapter !== null && chapter.isSelected
    readonly property color flagColor: selected ? "#329a53" : "#5063e7"

    x: (chapter !== null ? chapter.startAt : 0) * pixelsPerSecond + dragOffset
    z: selected ? 1 : 0
    width: 10 + title.implicitWidth + 27

    function startEditing() {
        editor.text = chapter.title
        editing = true
        editor.forceActiveFocus()
        editor.selectAll()
    }
    // An empty title deletes the chapter; Escape leaves it as it was.
    function finishEditing(keep) {
        if (!editing)
            return
        editing = false
        if (!keep)
            return
        const text = editor.text.trim()
        if (text === "")
            chapterList.deleteChapter(chapter.chapterId)
        else if (text !== chapter.title)
            chapter.changeTitle(text)
    }

    Rectangle {
        width: parent.width - 16
        height: parent.height
        color: marker.flagColor
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Canvas {
        id: flagTip
        x: parent.width - 16
        width: 16
        height: parent.height
        property color fill: marker.flagColor
        onFillChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = fill
            ctx.beginPath()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, height / 2)
            ctx.lineTo(0, height)
            ctx.closePath()
            ctx.fill()
        }
    }
    Text {
        id: title
        objectName: "chapterTitle"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: !marker.editing
        text: marker.chapter !== null ? marker.chapter.title : ""
        color: "white"
        font.family: Fonts.robotoBold
        font.bold: true
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        property real pressX: 0
        property bool guideShown: false
        onPressed: (mouse) => {
            marker.chapterList.selectChapter(marker.chapter.chapterId)
            if (mouse.button === Qt.RightButton) {
                markerMenu.popup()
                return
            }
            pressX = mapToItem(marker.parent, mouse.x, mouse.y).x
        }
        onPositionChanged: (mouse) => {
            if (!(mouse.buttons & Qt.LeftButton))
                return
            const distance = Math.round(mapToItem(marker.parent, mouse.x, mouse.y).x - pressX)
            marker.dragOffset = Math.max(-marker.chapter.startAt * marker.pixelsPerSecond, distance)
            guideShown = true
            Project.indicatorLinePositionUpdated(marker.x, false)
        }
        onPressAndHold: (mouse) => {
            if (mouse.button !== Qt.LeftButton)
                return
            guideShown = true
            Project.indicatorLinePositionUpdated(marker.x, false)
        }
        onReleased: (mouse) => {
            if (mouse.button !== Qt.LeftButton)
                return
            const moved = marker.dragOffset !== 0
            const position = marker.x
            marker.dragOffset = 0
            // Only a real move is an edit worth an undo step.
            if (moved)
                marker.chapterList.shiftChapter(marker.chapter.chapterId, position / marker.pixelsPerSecond)
            if (guideShown)
                Project.indicatorLinePositionUpdated(position, true)
            guideShown = false
        }
        onDoubleClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                marker.startEditing()
        }
    }
    TextInput {
        id: editor
        objectName: "chapterTitleEditor"
        x: 10
        width: Math.max(40, contentWidth + 4)
        anchors.verticalCenter: parent.verticalCenter
        visible: marker.editing
        enabled: marker.editing
        color: "white"
        selectionColor: "#54cd7a"
        selectByMouse: true
        font: title.font
        Keys.onEscapePressed: marker.finishEditing(false)
        onEditingFinished: marker.finishEditing(true)
        onActiveFocusChanged: if (!activeFocus) marker.finishEditing(true)
    }
    Menu {
        id: markerMenu
        objectName: "chapterMarkerMenu"
        property bool renameChosen: false
        // Once closed: the menu hands the focus back as it goes.
        onClosed: {
            if (renameChosen)
                marker.startEditing()
            renameChosen = false
        }
        MenuItem { objectName: "renameChapterItem"; text: "Rename Chapter"; onTriggered: markerMenu.renameChosen = true }
        MenuItem { objectName: "chapterDetailsItem"; text: "Chapter Details…"; onTriggered: details.setSource("ChapterDetailsWindow.qml", { chapter: marker.chapter, visible: true }) }
        MenuItem { objectName: "deleteChapterItem"; text: "Delete Chapter"; onTriggered: marker.chapterList.deleteChapter(marker.chapter.chapterId) }
    }
    // Made when first chosen: a project may hold many chapters.
    Loader { id: details }
}
