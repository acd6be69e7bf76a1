pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views
import "../Controls"

// Track headers on the left; the chapter lane, the ruler, the clips and the playhead on the
// right, scrolled together; the master track and the mini-map below. The timeline's zoom and
// horizontal scroll are the project's viewport's, which the area shows and forwards wheels and
// pinches to; the area turns presses on the timeline into selections and seeks and scrolls the
// rows vertically.
Rectangle {
    id: area
    color: "#23212b"

    readonly property int headerWidth: 360
    readonly property int headerBarHeight: 80
    readonly property int trackHeight: ViewContext.trackRowHeight
    readonly property int masterTrackHeight: 150
    readonly property int miniMapHeight: 46
    readonly property TimelineViewport viewport: Project.viewport
    readonly property real pixelsPerSecond: viewport.pixelsPerSecond
    readonly property real contentWidth: viewport.contentWidth
    property alias trackList: tracks
    property alias tracksView: tracksView

    function scrollVertically(y) {
        tracksView.contentY = Math.round(Math.max(0, Math.min(y, tracksView.contentHeight - tracksView.height)))
    }

    TrackListViewModel {
        id: tracks
        project: Project
        onTrackAdded: (trackId, index) => {
            tracks.selectTrack(trackId)
            const top = index * area.trackHeight
            if (top < tracksView.contentY)
                area.scrollVertically(top)
            else if (top + area.trackHeight > tracksView.contentY + tracksView.height)
                area.scrollVertically(top + area.trackHeight - tracksView.height)
        }
    }

    // The track header column and its header bar.
    Rectangle {
        id: headerColumn
        width: area.headerWidth
        height: masterTrack.y
        color: "#18171c"
        Item {
            y: area.headerBarHeight
            width: parent.width
            height: parent.height - y
            clip: true
            Column {
                y: -tracksView.contentY
                Repeater {
                    model: tracks
                    TrackHeader {
                        width: area.headerWidth
                        height: area.trackHeight
                        trackList: tracks
                    }
                }
            }
        }
        AreaHeaderBar {
            width: parent.width
            height: area.headerBarHeight
            trackList: tracks
        }
        Separator { edge: Separator.Edge.Right }
        WheelHandler {
            onWheel: (event) => area.scrollVertically(tracksView.contentY + ViewContext.wheelScrollDelta(event.pixelDelta.y, event.angleDelta.y))
        }
    }

    // The timeline's header bar: the chapter lane and, from the overlay, the ruler's labels.
    Item {
        id: timelineHeaderBar
        objectName: "timelineHeaderBar"
        x: area.headerWidth
        width: area.width - area.headerWidth
        height: area.headerBarHeight
        clip: true
        Rectangle { y: 39; width: parent.width; height: 1; color: "#33303f" }
        Rectangle { y: 60; width: parent.width; height: 1; color: "#18171c" }
        ChapterMarkerArea {
            x: -tracksView.contentX
            width: Math.max(area.contentWidth, timelineHeaderBar.width)
            height: 39
            pixelsPerSecond: area.pixelsPerSecond
        }
        Separator { edge: Separator.Edge.Bottom }
    }

    Flickable {
        id: tracksView
        objectName: "tracksView"
        x: area.headerWidth
        y: area.headerBarHeight
        width: area.width - area.headerWidth
        height: masterTrack.y - y
        contentX: area.viewport.contentX
        contentWidth: area.contentWidth
        contentHeight: tracks.numberOfTracks * area.trackHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
        clip: true
        focus: true
        ScrollBar.vertical: ScrollBar { objectName: "tracksScrollBar" }
        Binding {
            target: area.viewport
            property: "viewWidth"
            value: tracksView.width
        }

        // The timeline's background, below the clips: seeks, selects and starts marquees and
        // regions.
        MouseArea {
            id: background
            objectName: "timelineBackground"
            width: tracksView.contentWidth
            height: Math.max(tracksView.contentHeight, tracksView.height)
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressed: (mouse) => {
                area.forceActiveFocus()
                const modifiers = mouse.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier)
                if (modifiers === 0) {
                    Project.deselectAllClips()
                    Project.deselectChapter()
                }
                if (mouse.button !== Qt.LeftButton)
                    return
                Project.playheadPositionInSeconds = mouse.x / area.pixelsPerSecond
                Project.selection.press(mouse.x, mouse.y, mouse.modifiers)
            }
            onPositionChanged: (mouse) => {
                if (mouse.buttons & Qt.LeftButton)
                    Project.selection.drag(mouse.x, mouse.y)
            }
            onReleased: (mouse) => {
                if (mouse.button === Qt.LeftButton)
                    Project.selection.release()
            }
        }
        Column {
            Repeater {
                model: tracks
                Track {
                    width: tracksView.contentWidth
                    height: area.trackHeight
                    pixelsPerSecond: area.pixelsPerSecond
                    trackList: tracks
                }
            }
        }
        MarqueeSelection {}
        RegionSelection {
            pixelsPerSecond: area.pixelsPerSecond
            onDismissed: area.forceActiveFocus()
        }
        Binding {
            target: Project.selection
            property: "contentWidth"
            value: tracksView.contentWidth
        }
        Binding {
            target: Project.selection
            property: "contentHeight"
            value: tracksView.contentHeight
        }
        DropLine {
            width: tracksView.contentWidth
            height: Math.max(tracksView.contentHeight, tracksView.height)
            pixelsPerSecond: area.pixelsPerSecond
            trackCount: tracks.numberOfTracks
        }

        // Handlers inside the view see content coordinates. A wheel zooms with Control; otherwise
        // the viewport scrolls along and leaves the vertical scroll to the rows.
        WheelHandler {
            id: wheel
            acceptedModifiers: Qt.KeyboardModifierMask
            onWheel: (event) => {
                if (event.modifiers & Qt.ControlModifier) {
                    area.viewport.zoomByWheel(event.angleDelta.y, wheel.point.position.x)
                    return
                }
                const dy = area.viewport.scrollByWheel(event.pixelDelta, event.angleDelta, event.modifiers)
                if (!(event.modifiers & Qt.ShiftModifier))
                    area.scrollVertically(tracksView.contentY + dy)
            }
        }
        PinchHandler {
            id: pinch
            target: null
            onActiveChanged: area.viewport.resetPinch()
            onActiveScaleChanged: area.viewport.pinchTo(pinch.activeScale, pinch.centroid.position.x)
        }
    }

    MasterTrack {
        id: masterTrack
        y: miniMap.y - height
        width: area.width
        height: area.masterTrackHeight
        headerWidth: area.headerWidth
        pixelsPerSecond: area.pixelsPerSecond
    }

    MiniMap {
        id: miniMap
        objectName: "miniMap"
        y: area.height - height
        width: area.width
        height: area.miniMapHeight
        viewport: area.viewport
    }

    // Over the timeline, down to the mini-map: the ruler, the playhead and the chapter guide line.
    Item {
        id: overlay
        x: area.headerWidth
        width: area.width - area.headerWidth
        height: miniMap.y
        clip: true
        TimeRulerView {
            anchors.fill: parent
            offsetX: tracksView.contentX
            visibleStart: area.viewport.visibleStart
            visibleEnd: area.viewport.visibleEnd
            pixelsPerSecond: area.pixelsPerSecond
            textColor: "#acaab3"
            textFont.family: "DejaVu Sans Mono"
            textFont.pointSize: ViewContext.portableFontPointSize(10)
        }
        Rectangle {
            id: chapterGuideLine
            objectName: "chapterGuideLine"
            property real position: 0
            x: position - tracksView.contentX
            y: 36
            width: 1
            height: parent.height - y
            color: Qt.rgba(1, 1, 1, 0.16)
            visible: false
            Connections {
                target: Project
                function onIndicatorLinePositionUpdated(position_in_pixels, released) {
                    chapterGuideLine.position = position_in_pixels
                    chapterGuideLine.visible = !released
                }
            }
        }
        Playhead {
            contentX: tracksView.contentX
            pixelsPerSecond: area.pixelsPerSecond
            height: parent.height
            maximumX: timelineHeaderBar.width - 1
        }
    }
}
