import QtQuick
import Vexal.ViewModels
import Vexal.Views

// One clip on its track row: the title strip (drag to move, edges to trim) over the waveform and
// its fades (handles to fade). The clip's view model runs these gestures; its offsets preview a
// move or a trim until the release commits it.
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
    readonly property real moveTimeOffset: clipData.moveTimeOffset
    readonly property int moveTrackOffset: clipData.moveTrackOffset
    // The edges being trimmed, in seconds of source.
    readonly property real startOffset: clipData.trimStartOffset
    readonly property real endOffset: clipData.trimEndOffset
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
    readonly property var visibleSource: ViewContext.visibleSourceRegion(sourceStart, sourceEnd, clipData.sourceAudioDuration, trackStart, Project.viewport.visibleStart, Project.viewport.visibleEnd)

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

    Connections {
        target: Project.selection
        function onMarqueePreview(start_index, end_index, start_time, end_time, selection_style) {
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
                missing: clipItem.clipData.isAudioMissing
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
                draggedDuration: clipItem.clipData.draggedFadeDuration
                onPressedAt: (sceneX) => clipItem.clipData.beginFade(true, sceneX)
                onMovedTo: (sceneX) => clipItem.clipData.updateFade(sceneX)
                onReleasedAt: (sceneX) => clipItem.clipData.finishFade(sceneX)
            }
            FadeHandle {
                id: fadeOutHandle
                objectName: "fadeOutHandle"
                x: body.width - width - duration * clipItem.pixelsPerSecond
                visible: !Project.isRecording && (bodyArea.containsMouse || active)
                committedDuration: clipItem.clipData.fadeOutDuration
                draggedDuration: clipItem.clipData.draggedFadeDuration
                onPressedAt: (sceneX) => clipItem.clipData.beginFade(false, sceneX)
                onMovedTo: (sceneX) => clipItem.clipData.updateFade(sceneX)
                onReleasedAt: (sceneX) => clipItem.clipData.finishFade(sceneX)
            }
        }
        ClipHeader {
            id: header
            width: parent.width
            title: (clipItem.clipData.isAudioMissing ? "Missing: " : "")
                + ViewContext.getFileNameWithExtension(clipItem.clipData.sourceAudioId)
            onMovePressed: (scenePoint, y) => clipItem.clipData.beginMove(scenePoint, y, clipItem.height)
            onMoveDragged: (scenePoint) => clipItem.clipData.updateMove(scenePoint)
            onMoveReleased: clipItem.clipData.finishMove()
            onTrimPressed: (startEdge, sceneX) => clipItem.clipData.beginTrim(startEdge, sceneX)
            onTrimDragged: (sceneX) => clipItem.clipData.updateTrim(sceneX)
            onTrimReleased: (sceneX) => clipItem.clipData.finishTrim(sceneX)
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
