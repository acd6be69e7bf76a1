import QtQuick
import Vexal.ViewModels
import "../Controls"
import "../Icons"

// The top of the track header column: adding a track and following the playhead.
Rectangle {
    id: bar
    required property TrackListViewModel trackList
    readonly property bool full: trackList.numberOfTracks >= trackList.getTrackCountMax()
    color: "#23212b"

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        LorruButton {
            objectName: "addTrackButton"
            height: 27
            disabled: bar.full
            toolTipText: "Add Track\nAt most " + bar.trackList.getTrackCountMax() + " tracks can be added."
            onMouseUp: bar.trackList.addTrack(bar.trackList.numberOfTracks)
            PlusIcon {
                anchors.centerIn: parent
                width: 12
                height: 12
                fillColor: Qt.rgba(1, 1, 1, bar.full ? 0.32 : 0.8)
            }
        }
        LorruButton {
            objectName: "followPlayheadButton"
            height: 27
            active: Project.viewport.followsPlayhead
            backgroundColor: Project.viewport.followsPlayhead ? "#329a53" : "#33303f"
            toolTipText: "Follow Playhead\nWhen enabled, the playhead will be kept visible in the tracks area."
            onMouseUp: Project.viewport.toggleFollowingPlayhead()
            // A playhead between two brackets.
            Item {
                anchors.centerIn: parent
                width: 16
                height: 16
                Rectangle { x: 7; y: 2; width: 2; height: 12; color: "white"; opacity: 0.8 }
                Rectangle { x: 5; y: 1; width: 6; height: 4; radius: 2; color: "white"; opacity: 0.8 }
                Rectangle { x: 1; y: 3; width: 2; height: 10; color: "white"; opacity: 0.5 }
                Rectangle { x: 13; y: 3; width: 2; height: 10; color: "white"; opacity: 0.5 }
            }
        }
    }
    Separator { edge: Separator.Edge.Bottom }
}
