import QtQuick
import Vexal.ViewModels
import "../Controls"
import "../Fonts"

// The master output's name, effect slots and output meter.
Rectangle {
    id: header
    objectName: "masterTrackHeader"
    color: "#23212b"

    Text {
        x: 20
        y: 24
        text: "Master"
        color: "#e5e4eb"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(14)
    }

    PluginSlots {
        objectName: "masterPluginSlots"
        x: 10
        y: 48
        width: 182
        slotOwner: Project.masterSlots
        trackId: Project.getMasterTrackId()
        trackName: "Master"
    }

    TrackLevelMeter {
        objectName: "masterOutputMeter"
        x: 303
        y: 12
        height: 126
        text: "OUT"
        channelCount: Project.masterOutputChannelCount
        leftAvg: Project.masterOutputLevelLeftAvg
        leftPeak: Project.masterOutputLevelLeftPeak
        rightAvg: Project.masterOutputLevelRightAvg
        rightPeak: Project.masterOutputLevelRightPeak
        gain: Project.masterGain
        onGainUpdated: (new_gain) => Project.setMasterGain(new_gain)
    }
}
