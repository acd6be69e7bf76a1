import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "../Fonts"

// One clip on its track: a header strip with the file's name and the waveform below. A click
// selects it alone.
Rectangle {
    id: clipItem
    required property var clipData
    required property ClipListViewModel clipList
    required property real pixelsPerSecond

    x: clipData.trackRegionStart * pixelsPerSecond
    width: Math.max(1, (clipData.trackRegionEnd - clipData.trackRegionStart) * pixelsPerSecond)
    color: Qt.rgba(0.31, 0.39, 0.91, 0.16)
    border.color: clipData.isSelected ? "#e5e4eb" : "#5063e7"
    radius: 2
    clip: true

    Rectangle {
        width: parent.width
        height: 20
        color: clipItem.clipData.isSelected ? "#6275f5" : "#5063e7"
        Text {
            anchors.fill: parent
            anchors.leftMargin: 6
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: ViewContext.getFileName(clipItem.clipData.sourceAudioId)
            color: "#e5e4eb"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(10)
        }
    }
    WaveformView {
        id: waveform
        y: 20
        width: parent.width
        height: parent.height - 20
        audioEngine: AudioEngine
        sourceAudioId: clipItem.clipData.sourceAudioId
        sourceRegionStart: clipItem.clipData.sourceRegionStart
        sourceRegionEnd: clipItem.clipData.sourceRegionEnd
        pixelsPerSecond: clipItem.pixelsPerSecond
        fullSourceRegionStart: 0
        fullSourceRegionEnd: clipItem.clipData.sourceAudioDuration
        sourceFadeInDuration: clipItem.clipData.fadeInDuration
        sourceFadeOutDuration: clipItem.clipData.fadeOutDuration
        onWidthChanged: update()
        onPixelsPerSecondChanged: update()
        onSourceRegionStartChanged: update()
        onSourceRegionEndChanged: update()
        Connections {
            target: Project
            function onAudioBufferUpdated(buffer_id) {
                if (buffer_id === clipItem.clipData.sourceAudioId)
                    waveform.update()
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onPressed: clipItem.clipList.selectClip(clipItem.clipData.clipId)
    }
}
