import QtQuick
import Vexal.ViewModels
import Vexal.Views

// One clip on its track row: the title strip (drag to move, edges to trim) over the waveform and
// its fades (handles to fade). The offsets preview a move or a trim until the release commits it.
Item {
    id: clipItem
    objectName: "clip-" + clipData.clipId
    required property var clipData
    required property ClipListViewModel clipList
    required property TrackListViewModel trackList
    required property int trackIndex
    required property int trackId
    required property real pixelsPerSecond
    required property real rowHeight

    // The move the model permits while the selected clips are dragged.
    property real moveTimeOffset: 0
    property int moveTrackOffset: 0
    // The edges being trimmed, in seconds of source.
    property real startOffset: 0
    property real endOffset: 0
    // The selection style a marquee over this clip previews; Empty without one.
    property int previewStyle: SelectionStyle.Empty
    readonly property bool highlighted: ViewContext.isClipHighlighted(clipData.isSelected, previewStyle)
    readonly property bool lifted: moveTimeOffset !== 0 || moveTrackOffset !== 0
    readonly property color fillColor: clipData.isRecording ? "#e85858" : highlighted ? "#43ae64" : "#5063e7"

    readonly property real sourceStart: clipData.sourceRegionStart + startOffset
    readonly property real sourceEnd: clipData.sourceRegionEnd + endOffset
    readonly property real trackStart: clipData.trackRegionStart + moveTimeOffset + startOffset
    readonly property real trackEnd: clipData.trackRegionEnd + moveTimeOffset + endOffset
    readonly property var span: ViewContext.clipSpan(trackStart, trackEnd, pixelsPerSecond)
    readonly property var visibleSource: ViewContext.visibleSourceRegion(sourceStart, sourceEnd, clipData.sourceAudioDuration, trackStart, Project.timelineVisableStart, Project.timelineVisableEnd)

    // Commits a move of the selected clips by the permitted offsets.
    signal moved(int trackOffset, real seconds)
    // Asks the row for the clip menu.
    signal menuRequested()

    x: span.x
    y: 4 + moveTrackOffset * rowHeight
    z: lifted ? 1 : 0
    width: span.width
    height: rowHeight - 8

    function selectIfNeeded() {
        if (!clipData.isSelected)
            clipList.selectClip(clipData.clipId)
    }
    function dragBy(dx, dy, released) {
        const seconds = ViewContext.dragTimeOffset(0, dx, pixelsPerSecond)
        const tracks = ViewContext.dragTrackOffset(moveTrackOffset, header.pressPoint.y + dy, height, rowHeight)
        Project.requestMoveSelectedClips(seconds, tracks, false)
        if (!released)
            return
        // Commit what the model last permitted, not what the pointer asked for: past the last
        // track the clips still move in time.
        const permittedTracks = moveTrackOffset
        const permittedSeconds = moveTimeOffset
        Project.requestMoveSelectedClips(0, 0, true)
        if (permittedTracks !== 0 || permittedSeconds !== 0)
            moved(permittedTracks, permittedSeconds)
    }
    function trimBy(leftEdge, pixels, released) {
        const seconds = pixels / pixelsPerSecond
        if (leftEdge)
            startOffset = ViewContext.trimStartOffset(seconds, clipData.sourceRegionStart, clipData.sourceRegionEnd, clipData.trackRegionStart)
        else
            endOffset = ViewContext.trimEndOffset(seconds, clipData.sourceRegionStart, clipData.sourceRegionEnd, clipData.sourceAudioDuration)
        if (!released)
            return
        const id = clipData.clipId
        const start = clipData.trackRegionStart + startOffset
        const end = clipData.trackRegionEnd + endOffset
        const changed = startOffset !== 0 || endOffset !== 0
        startOffset = 0
        endOffset = 0
        // A click on a handle changes nothing and leaves no undo step.
        if (changed)
            clipList.adjustClipRegion(id, start, end)
    }

    Connections {
        target: Project
        function onSelectedClipsMoved(offset_in_pixels, offset_in_index, released) {
            if (released || !clipItem.clipData.isSelected) {
                clipItem.moveTimeOffset = 0
                clipItem.moveTrackOffset = 0
            } else {
                clipItem.moveTimeOffset = offset_in_pixels
                clipItem.moveTrackOffset = offset_in_index
            }
        }
        function onMarqueeChanged(start_index, end_index, start_time, end_time, selection_style) {
            const under = ViewContext.isUnderMarquee(clipItem.trackIndex, clipItem.clipData.trackRegionStart, clipItem.clipData.trackRegionEnd, start_index, end_index, start_time, end_time)
            clipItem.previewStyle = under ? selection_style : SelectionStyle.Empty
        }
    }
    // Once the marquee has made its selection, the clip shows the selection itself.
    Connections {
        target: clipItem.clipData
        function onIsSelectedChanged() { clipItem.previewStyle = SelectionStyle.Empty }
    }

    // Right-click anywhere on the clip: its menu, with the clip selected.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: {
            clipItem.selectIfNeeded()
            if (!clipItem.clipData.isRecording)
                clipItem.menuRequested()
        }
    }
    Rectangle {
        id: face
        // A pixel of the row shows between adjacent clips.
        width: Math.max(1, parent.width - 1)
        height: parent.height
        color: clipItem.fillColor
        border.width: clipItem.clipData.isSelected ? 1 : 0
        border.color: "#b5dbc1"
        clip: true

        Item {
            id: body
            y: header.height
            width: parent.width
            height: parent.height - header.height

            WaveformView {
                id: waveform
                x: (clipItem.visibleSource.start - clipItem.sourceStart) * clipItem.pixelsPerSecond
                width: (clipItem.visibleSource.end - clipItem.visibleSource.start) * clipItem.pixelsPerSecond
                height: parent.height
                audioEngine: AudioEngine
                sourceAudioId: clipItem.clipData.sourceAudioId
                sourceRegionStart: clipItem.visibleSource.start
                sourceRegionEnd: clipItem.visibleSource.end
                pixelsPerSecond: clipItem.pixelsPerSecond
                fullSourceRegionStart: clipItem.sourceStart
                fullSourceRegionEnd: clipItem.sourceEnd
                sourceFadeInDuration: fadeInHandle.duration
                sourceFadeOutDuration: fadeOutHandle.duration
                Connections {
                    target: Project
                    function onAudioBufferUpdated(buffer_id) {
                        if (buffer_id === waveform.sourceAudioId)
                            waveform.update()
                    }
                }
            }
            FadesOverlay {
                id: fades
                x: waveform.x
                width: waveform.width
                height: parent.height
                pixelsPerSecond: waveform.pixelsPerSecond
                sourceRegionStart: waveform.sourceRegionStart
                sourceRegionEnd: waveform.sourceRegionEnd
                fullSourceRegionStart: waveform.fullSourceRegionStart
                fullSourceRegionEnd: waveform.fullSourceRegionEnd
                sourceFadeInDuration: waveform.sourceFadeInDuration
                sourceFadeOutDuration: waveform.sourceFadeOutDuration
            }
            MouseArea {
                id: bodyArea
                objectName: "clipBody"
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton
                onPressed: (mouse) => {
                    // With modifiers the timeline below starts a marquee or a region.
                    if (mouse.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier)) {
                        mouse.accepted = false
                        return
                    }
                    clipItem.trackList.selectTrack(clipItem.trackId)
                    Project.playheadPositionInSeconds = (clipItem.x + mouse.x) / clipItem.pixelsPerSecond
                }
            }
            FadeHandle {
                id: fadeInHandle
                objectName: "fadeInHandle"
                x: duration * clipItem.pixelsPerSecond
                visible: !Project.isRecording && (bodyArea.containsMouse || active)
                committedDuration: clipItem.clipData.fadeInDuration
                pixelsPerSecond: clipItem.pixelsPerSecond
                onCommitted: (duration) => clipItem.clipData.adjustFadeIn(duration)
            }
            FadeHandle {
                id: fadeOutHandle
                objectName: "fadeOutHandle"
                x: body.width - width - duration * clipItem.pixelsPerSecond
                visible: !Project.isRecording && (bodyArea.containsMouse || active)
                growsLeftwards: true
                committedDuration: clipItem.clipData.fadeOutDuration
                pixelsPerSecond: clipItem.pixelsPerSecond
                onCommitted: (duration) => clipItem.clipData.adjustFadeOut(duration)
            }
        }
        ClipHeader {
            id: header
            width: parent.width
            title: ViewContext.getFileNameWithExtension(clipItem.clipData.sourceAudioId)
            onPressed: clipItem.selectIfNeeded()
            // A click on a clip of a larger selection selects it alone.
            onClicked: clipItem.clipList.selectClip(clipItem.clipData.clipId)
            onMoveDragged: (dx, dy, released) => clipItem.dragBy(dx, dy, released)
            onTrimPressed: clipItem.selectIfNeeded()
            onTrimDragged: (leftEdge, pixels, released) => clipItem.trimBy(leftEdge, pixels, released)
        }
    }
    // While recording the clips take no clicks.
    MouseArea {
        anchors.fill: parent
        visible: Project.isRecording
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        cursorShape: Qt.ForbiddenCursor
    }
}
