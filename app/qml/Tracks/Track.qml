pragma ComponentBehavior: Bound
import QtQuick
import Vexal.ViewModels
import "../Controls"

// One track's row of clips. A press selects the track and goes on to the timeline below.
Rectangle {
    id: lane
    objectName: "track-" + index
    required property var track
    required property int index
    required property real pixelsPerSecond
    required property TrackListViewModel trackList
    // Clips of this row previewing a move; the row then draws above the others so that they
    // can be dragged across them.
    property int liftedClips: 0

    color: track.isSelected ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
    z: liftedClips > 0 ? 1 : 0

    ClipListViewModel {
        id: clips
        project: Project
        trackId: lane.track.trackId
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: (mouse) => {
            lane.trackList.selectTrack(lane.track.trackId)
            if (mouse.button === Qt.RightButton) {
                if (!Project.isRecording)
                    trackMenu.openAt(mouse.x / lane.pixelsPerSecond)
                return
            }
            mouse.accepted = false
        }
    }
    Repeater {
        model: clips
        Clip {
            required property var model
            clipData: model.clip
            clipList: clips
            trackList: lane.trackList
            trackIndex: lane.index
            trackId: lane.track.trackId
            pixelsPerSecond: lane.pixelsPerSecond
            rowHeight: lane.height
            onLiftedChanged: lane.liftedClips += lifted ? 1 : -1
            Component.onDestruction: if (lifted) lane.liftedClips -= 1
            onMenuRequested: clipMenu.openFor(clipData)
        }
    }
    TrackMenu {
        id: trackMenu
        objectName: "trackMenu"
        clipList: clips
        trackList: lane.trackList
        trackIndex: lane.index
    }
    ClipMenu {
        id: clipMenu
        objectName: "clipMenu"
        clipList: clips
        trackList: lane.trackList
        trackIndex: lane.index
    }
    // While recording the row takes no clicks.
    MouseArea {
        anchors.fill: parent
        z: 2
        visible: Project.isRecording
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        cursorShape: Qt.ForbiddenCursor
    }
    Separator { edge: Separator.Edge.Bottom }
}
