import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "../Controls"
import "../Icons"

// Transport, the playhead's time and the master meter.
Rectangle {
    id: header
    height: 64
    color: "#23212b"

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Item {
            width: 84
            height: 56
            Rectangle { x: 18; y: 8; width: 48; height: 1; color: "white"; opacity: 0.16 }
            LorruButton {
                id: playButton
                objectName: "playButton"
                x: 0
                anchors.verticalCenter: parent.verticalCenter
                active: Project.isPlaying
                backgroundColor: Project.isPlaying ? "#329a53" : "#33303f"
                toolTipText: Project.isPlaying ? "Pause" : "Play"
                toolTipShortcutKey: "Space"
                onMouseUp: Project.togglePlayback()
                PauseIcon { anchors.centerIn: parent; visible: Project.isPlaying; fillColor: "white" }
                PlayIcon { anchors.centerIn: parent; visible: !Project.isPlaying; fillColor: Qt.rgba(1, 1, 1, 0.8) }
            }
            LorruButton {
                objectName: "recordButton"
                x: playButton.width + 12
                anchors.verticalCenter: parent.verticalCenter
                active: Project.isRecording
                backgroundColor: Project.isRecording ? "#ff6e6e" : "#33303f"
                toolTipText: Project.isRecording ? "Stop Recording" : "Record"
                toolTipShortcutKey: ViewContext.platformSpecificKeyName("Ctrl") + "+R"
                onMouseUp: Project.toggleRecording()
                CircleIcon { anchors.centerIn: parent; fillColor: Project.isRecording ? Qt.rgba(1, 1, 1, 0.8) : "#ff6e6e" }
            }
        }
        TexturedSeparator { height: 56 }
    }

    TimeDisplay {
        objectName: "timeDisplay"
        anchors.centerIn: parent
        timeText: ViewContext.formatTimeDisplay(Project.playheadPositionInSeconds)
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        TexturedSeparator { height: 56 }
        LoudnessReadout {
            objectName: "loudnessReadout"
            anchors.verticalCenter: parent.verticalCenter
            momentaryText: Project.loudness.momentaryText
            shortTermText: Project.loudness.shortTermText
        }
        HorizontalLevelMeter {
            objectName: "masterMeter"
            anchors.verticalCenter: parent.verticalCenter
            channelCount: Project.masterOutputChannelCount
            leftAvg: Project.masterOutputLevelLeftAvg
            leftPeak: Project.masterOutputLevelLeftPeak
            rightAvg: Project.masterOutputLevelRightAvg
            rightPeak: Project.masterOutputLevelRightPeak
            gain: Project.masterGain
            onGainUpdated: (new_gain) => Project.setMasterGain(new_gain)
        }
    }

    Separator { edge: Separator.Edge.Bottom }
}
