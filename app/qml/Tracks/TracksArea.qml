import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views
import "../Controls"

// Track headers on the left; the ruler, the clips and the playhead on the right, scrolled
// together. Control+wheel zooms around the pointer.
Rectangle {
    id: area
    color: "#23212b"
    readonly property int headerWidth: 360
    readonly property int rulerHeight: 32
    readonly property int trackHeight: 150
    readonly property real pixelsPerSecond: Project.pixelsPerSecond
    property alias trackList: tracks

    TrackListViewModel {
        id: tracks
        project: Project
    }

    function seekTo(x) {
        Project.playheadPositionInSeconds = Math.max(0, x) / area.pixelsPerSecond
    }

    Flickable {
        id: timeline
        objectName: "timeline"
        x: area.headerWidth
        y: area.rulerHeight
        width: area.width - area.headerWidth
        height: area.height - area.rulerHeight
        contentWidth: Math.max(width, Project.endOfProjectInSeconds * area.pixelsPerSecond)
        contentHeight: tracks.numberOfTracks * area.trackHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}
        onWidthChanged: Project.projectViewportWidthInSeconds = width / area.pixelsPerSecond
        onContentXChanged: {
            Project.timelineVisableStart = contentX / area.pixelsPerSecond
            Project.timelineVisableEnd = (contentX + width) / area.pixelsPerSecond
        }

        MouseArea {
            width: timeline.contentWidth
            height: Math.max(timeline.contentHeight, timeline.height)
            onPressed: (mouse) => {
                Project.deselectAllClips()
                area.seekTo(mouse.x)
            }
        }
        Column {
            Repeater {
                model: tracks
                Track {
                    width: timeline.contentWidth
                    height: area.trackHeight
                    pixelsPerSecond: area.pixelsPerSecond
                }
            }
        }
        Rectangle {
            objectName: "playhead"
            x: Project.playheadPositionInSeconds * area.pixelsPerSecond
            width: 1
            height: Math.max(timeline.contentHeight, timeline.height)
            color: Project.isRecording ? "#e85858" : "#6275f5"
        }
        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: (event) => {
                const anchor = (point.position.x) / area.pixelsPerSecond
                const zoom = ViewContext.clampZoomLevel(ViewContext.zoomLevelForPixelsPerSecond(area.pixelsPerSecond) + ViewContext.wheelZoomDelta(event.angleDelta.y))
                const oldPixels = area.pixelsPerSecond
                const oldX = timeline.contentX
                Project.pixelsPerSecond = ViewContext.pixelsPerSecondForZoomLevel(zoom)
                timeline.contentX = ViewContext.anchoredZoomContentX(oldX, anchor, oldPixels, area.pixelsPerSecond, Project.endOfProjectInSeconds, timeline.width)
            }
        }
    }

    Item {
        x: area.headerWidth
        width: timeline.width
        height: area.rulerHeight
        clip: true
        TimeRulerView {
            id: ruler
            anchors.fill: parent
            offsetX: timeline.contentX
            visibleStart: timeline.contentX / area.pixelsPerSecond
            visibleEnd: (timeline.contentX + timeline.width) / area.pixelsPerSecond
            pixelsPerSecond: area.pixelsPerSecond
            textColor: "#acaab3"
            onOffsetXChanged: update()
            onPixelsPerSecondChanged: update()
            onWidthChanged: update()
        }
        MouseArea {
            anchors.fill: parent
            onPressed: (mouse) => area.seekTo(mouse.x + timeline.contentX)
        }
        Separator { edge: Separator.Edge.Bottom }
    }

    Rectangle {
        width: area.headerWidth
        height: area.rulerHeight
        color: "#23212b"
        Separator { edge: Separator.Edge.Bottom }
        Separator { edge: Separator.Edge.Right }
    }
    Item {
        y: area.rulerHeight
        width: area.headerWidth
        height: timeline.height
        clip: true
        Column {
            y: -timeline.contentY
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

    // Placeholders for the menu's zoom items until the area anchors its zoom at the playhead.
    function changeZoomLevel(delta, anchor) {
        const zoom = ViewContext.clampZoomLevel(ViewContext.zoomLevelForPixelsPerSecond(area.pixelsPerSecond) + delta)
        Project.pixelsPerSecond = ViewContext.pixelsPerSecondForZoomLevel(zoom)
    }
    function resetZoomLevel() {
        Project.pixelsPerSecond = 24
    }
}
