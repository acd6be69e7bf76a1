import QtQuick
import Vexal.ViewModels
import "../Controls"
import "../Fonts"

// A track's name and its SOLO, MUTE and ARM switches.
Rectangle {
    id: header
    required property var track
    required property TrackListViewModel trackList
    color: track.isSelected ? "#23212b" : "#18171c"

    MouseArea {
        anchors.fill: parent
        onPressed: header.trackList.selectTrack(header.track.trackId)
    }
    Text {
        x: 12
        y: 10
        width: parent.width - 80
        elide: Text.ElideRight
        text: header.track.name
        color: "#e5e4eb"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    Column {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        LightButton {
            width: 38
            height: 24
            text: "SOLO"
            highlightColor: "#50c7e7"
            highlighted: header.track.isSolo
            onClicked: header.trackList.toggleSoloForTrack(header.track.trackId)
        }
        LightButton {
            width: 38
            height: 24
            text: "MUTE"
            highlightColor: "#ffdd5c"
            highlighted: header.track.isMute
            onClicked: header.trackList.toggleMuteForTrack(header.track.trackId)
        }
        LightButton {
            width: 38
            height: 24
            text: "ARM"
            highlightColor: "#e85858"
            highlighted: header.track.isArmedForRecording
            onClicked: {
                header.trackList.armTrackForRecording(header.track.trackId)
                header.trackList.selectTrack(header.track.trackId)
            }
        }
    }
    Separator { edge: Separator.Edge.Bottom }
    Separator { edge: Separator.Edge.Right }
}
