pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views
import "../Controls"

// Track headers on the left; the chapter lane, the ruler, the clips and the playhead on the
// right, scrolled together; the master track and the mini-map below. The area owns the zoom and
// the scroll position and turns presses, wheels and pinches on the timeline into selections,
// seeks, zooms and scrolls.
Rectangle {
    id: area
    color: "#23212b"

    readonly property int headerWidth: 360
    readonly property int headerBarHeight: 80
    readonly property int trackHeight: ViewContext.trackRowHeight
    readonly property int masterTrackHeight: 150
    readonly property int miniMapHeight: 46
    readonly property real pixelsPerSecond: Project.pixelsPerSecond
    readonly property real contentWidth: pixelsPerSecond * Project.endOfProjectInSeconds
    property alias trackList: tracks
    property alias tracksView: tracksView

    // 24 pixels per second, the playhead in the middle.
    function resetZoomLevel() {
        setPixelsPerSecond(24, undefined)
    }
    // Zoom value z = log2(pixels per second) + 2, changed by `delta` around time `anchor` (the
    // playhead when undefined).
    function changeZoomLevel(delta, anchor) {
        const level = ViewContext.clampZoomLevel(ViewContext.zoomLevelForPixelsPerSecond(pixelsPerSecond) + delta)
        setPixelsPerSecond(ViewContext.pixelsPerSecondForZoomLevel(level), anchor)
    }
    function setPixelsPerSecond(pixels, anchor) {
        const oldPixels = pixelsPerSecond
        const oldX = tracksView.contentX
        Project.pixelsPerSecond = pixels
        // The project's end depends on the viewport's width in seconds: bring it up to date first.
        Project.projectViewportWidthInSeconds = tracksView.width / pixelsPerSecond
        if (anchor === undefined)
            scrollHorizontally(ViewContext.centredContentX(Project.playheadPositionInSeconds, pixelsPerSecond, Project.endOfProjectInSeconds, tracksView.width))
        else
            scrollHorizontally(ViewContext.anchoredZoomContentX(oldX, anchor, oldPixels, pixelsPerSecond, Project.endOfProjectInSeconds, tracksView.width))
        updateVisibleRange()
    }
    function scrollHorizontally(x) {
        tracksView.contentX = ViewContext.clampContentX(x, contentWidth, tracksView.width)
    }
    function scrollVertically(y) {
        tracksView.contentY = Math.round(Math.max(0, Math.min(y, tracksView.contentHeight - tracksView.height)))
    }
    function updateVisibleRange() {
        Project.timelineVisableStart = tracksView.contentX / pixelsPerSecond
        Project.timelineVisableEnd = Project.timelineVisableStart + tracksView.width / pixelsPerSecond
    }
    function updateViewportWidth() {
        Project.projectViewportWidthInSeconds = tracksView.width / pixelsPerSecond
        updateVisibleRange()
    }
    // Follow mode: the view moves so that the playhead `t` stays in sight.
    function holdPlayheadInVisiblePort(t) {
        const start = ViewContext.followPlayheadViewStart(t, Project.timelineVisableStart, Project.timelineVisableEnd)
        if (start !== undefined)
            scrollHorizontally(start * pixelsPerSecond)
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

    Connections {
        target: Project
        function onPlayheadPositionInSecondsChanged() {
            if (Project.playheadFollowModeOn)
                area.holdPlayheadInVisiblePort(Project.playheadPositionInSeconds)
        }
        function onSeekToStart() {
            if (Project.isRecording)
                return
            Project.playheadPositionInSeconds = 0
            area.scrollHorizontally(0)
        }
        function onSeekToEnd() {
            if (Project.isRecording)
                return
            Project.playheadPositionInSeconds = (area.contentWidth - 1) / area.pixelsPerSecond
            area.scrollHorizontally(area.contentWidth)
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
        contentWidth: area.contentWidth
        contentHeight: tracks.numberOfTracks * area.trackHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
        clip: true
        focus: true
        ScrollBar.vertical: ScrollBar { objectName: "tracksScrollBar" }
        onContentXChanged: area.updateVisibleRange()
        onContentWidthChanged: area.updateVisibleRange()
        onWidthChanged: area.updateViewportWidth()
        Connections {
            target: area
            function onPixelsPerSecondChanged() { area.updateViewportWidth() }
        }

        // The timeline's background, below the clips: seeks, selects and starts marquees and
        // regions.
        MouseArea {
            id: background
            objectName: "timelineBackground"
            width: tracksView.contentWidth
            height: Math.max(tracksView.contentHeight, tracksView.height)
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            property bool selectingRegion: false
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
                selectingRegion = (mouse.modifiers & Qt.AltModifier) !== 0
                if (selectingRegion) {
                    regionSelection.begin(mouse.x / area.pixelsPerSecond, mouse.y)
                } else {
                    regionSelection.dismiss()
                    marquee.begin(mouse.x, mouse.y, (mouse.modifiers & Qt.ControlModifier) ? SelectionStyle.Toggle
                        : (mouse.modifiers & Qt.ShiftModifier) ? SelectionStyle.Union : SelectionStyle.Mono)
                }
            }
            onPositionChanged: (mouse) => {
                if (!(mouse.buttons & Qt.LeftButton))
                    return
                if (selectingRegion)
                    regionSelection.extend(mouse.x / area.pixelsPerSecond, mouse.y)
                else
                    marquee.extend(mouse.x, mouse.y)
            }
            onReleased: (mouse) => {
                if (mouse.button !== Qt.LeftButton)
                    return
                if (selectingRegion)
                    regionSelection.release()
                else
                    marquee.release()
                selectingRegion = false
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
        MarqueeSelection {
            id: marquee
            pixelsPerSecond: area.pixelsPerSecond
            trackList: tracks
        }
        RegionSelection {
            id: regionSelection
            pixelsPerSecond: area.pixelsPerSecond
            contentWidth: tracksView.contentWidth
            contentHeight: tracksView.contentHeight
            trackList: tracks
            onDismissed: area.forceActiveFocus()
        }
        DropLine {
            width: tracksView.contentWidth
            height: Math.max(tracksView.contentHeight, tracksView.height)
            pixelsPerSecond: area.pixelsPerSecond
            trackCount: tracks.numberOfTracks
        }

        // Handlers inside the view see content coordinates.
        WheelHandler {
            acceptedModifiers: Qt.KeyboardModifierMask
            onWheel: (event) => {
                if (event.modifiers & Qt.ControlModifier) {
                    area.changeZoomLevel(ViewContext.wheelZoomDelta(event.angleDelta.y), point.position.x / area.pixelsPerSecond)
                    return
                }
                const dx = ViewContext.wheelScrollDelta(event.pixelDelta.x, event.angleDelta.x)
                const dy = ViewContext.wheelScrollDelta(event.pixelDelta.y, event.angleDelta.y)
                if (event.modifiers & Qt.ShiftModifier) {
                    if (dy === 0)
                        Project.turnOffPlayheadFollwModeIfNeeded()
                    area.scrollHorizontally(tracksView.contentX + (dy !== 0 ? dy : dx))
                    return
                }
                Project.turnOffPlayheadFollwModeIfNeeded()
                area.scrollHorizontally(tracksView.contentX + dx)
                area.scrollVertically(tracksView.contentY + dy)
            }
        }
        PinchHandler {
            target: null
            property real lastScale: 1
            onActiveChanged: lastScale = 1
            onActiveScaleChanged: {
                const delta = ViewContext.pinchZoomDelta(activeScale - lastScale)
                lastScale = activeScale
                area.changeZoomLevel(delta, centroid.position.x / area.pixelsPerSecond)
            }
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
        onCentreRequested: (seconds) => {
            Project.turnOffPlayheadFollwModeIfNeeded()
            area.scrollHorizontally(ViewContext.centredContentX(seconds, area.pixelsPerSecond, Project.endOfProjectInSeconds, tracksView.width))
        }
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
            visibleStart: Project.timelineVisableStart
            visibleEnd: Project.timelineVisableEnd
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
