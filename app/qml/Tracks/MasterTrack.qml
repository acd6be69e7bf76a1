import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "../Controls"

// The master output below the tracks: its header on the left, the waveform of what was played
// across the visible timeline on the right.
Rectangle {
    id: master
    required property real headerWidth
    required property real pixelsPerSecond
    color: "#18171c"

    MasterTrackHeader {
        width: master.headerWidth
        height: 150
    }
    WaveformView {
        id: waveform
        objectName: "masterWaveform"
        x: master.headerWidth
        y: 24
        width: master.width - master.headerWidth
        height: master.height - 24 - 4
        audioEngine: AudioEngine
        sourceAudioId: "cache:///master"
        sourceRegionStart: Project.viewport.visibleStart
        sourceRegionEnd: Project.viewport.visibleEnd
        pixelsPerSecond: master.pixelsPerSecond
        // Without fades the envelope of the shown region is flat; an empty region would silence it.
        fullSourceRegionStart: Project.viewport.visibleStart
        fullSourceRegionEnd: Project.viewport.visibleEnd
        sourceFadeInDuration: 0
        sourceFadeOutDuration: 0
        waveformColor: "#54cd7a"
        Connections {
            target: Project
            function onMasterCacheUpdated() { waveform.update() }
        }
    }
    Separator { edge: Separator.Edge.Top }
}
