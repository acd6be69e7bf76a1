import QtQuick
import Vexal.ViewModels
import "../Controls"

// One track's lane of clips.
Item {
    id: lane
    required property var track
    required property int index
    required property real pixelsPerSecond

    ClipListViewModel {
        id: clips
        project: Project
        trackId: lane.track.trackId
    }
    // The clip list follows the model through resets around the changes that touch this track.
    Connections {
        target: Project
        function onImportWillStart(index) { if (index === lane.index) clips.beginClipsReset() }
        function onImportHasStarted(index) { if (index === lane.index) clips.endClipsReset() }
        function onRecordingWillStart() { clips.beginClipsReset() }
        function onRecordingDidStart() { clips.endClipsReset() }
        function onRecordingWillStop() { if (lane.track.isArmedForRecording) clips.beginClipsReset() }
        function onRecordingDidStop() { if (lane.track.isArmedForRecording) clips.endClipsReset() }
    }
    Repeater {
        model: clips
        Clip {
            required property var model
            clipData: model.clip
            clipList: clips
            pixelsPerSecond: lane.pixelsPerSecond
            height: lane.height - 2
            y: 1
        }
    }
    Separator { edge: Separator.Edge.Bottom }
}
