import QtQuick
import Vexal.ViewModels
import "Controls"
import "Fonts"

// Measures the mix offline without exporting: integrated loudness, range, peaks, and the gain the
// chosen target needs.
CustomWindow {
    id: window
    title: "Loudness"
    width: 440
    height: results.y + results.height + 64
    minimumWidth: 440
    maximumWidth: 440
    minimumHeight: height
    maximumHeight: height

    GroupBox {
        id: options
        x: 16
        y: 16
        width: parent.width - 32
        height: target.implicitHeight + 36
        title: "Target"
        LoudnessTargetChooser {
            id: target
            width: options.width - 24
            onChosen: (index) => { if (index === 2) channels.currentIndex = 0 }
        }
    }
    GroupBox {
        id: results
        x: 16
        y: options.y + options.height + 12
        width: parent.width - 32
        height: figures.implicitHeight + 36
        title: "The Mix"
        Column {
            id: figures
            spacing: 4
            DropDownMenu {
                id: channels
                objectName: "loudnessChannelsMenu"
                labelText: "Channels"
                labelWidth: 80
                boxHeight: 28
                model: ["Mono", "Stereo"]
                modelValues: [1, 2]
                currentIndex: 1
            }
            PreferenceRow { objectName: "integrated"; labelText: "Integrated"; labelWidth: 90; valueText: Project.loudness.integratedText }
            PreferenceRow { objectName: "range"; labelText: "Range"; labelWidth: 90; valueText: Project.loudness.rangeText }
            PreferenceRow { objectName: "truePeak"; labelText: "True peak"; labelWidth: 90; valueText: Project.loudness.truePeakText }
            PreferenceRow { objectName: "samplePeak"; labelText: "Sample peak"; labelWidth: 90; valueText: Project.loudness.samplePeakText }
            Text {
                objectName: "loudnessGain"
                width: results.width - 24
                text: Project.loudness.errorText !== "" ? Project.loudness.errorText : Project.loudness.gainText
                wrapMode: Text.WordWrap
                color: Project.loudness.errorText !== "" ? "#ff6e6e" : "#acaab3"
                font.family: Fonts.roboto
                font.pointSize: Fonts.portableFontPointSize(11)
            }
        }
    }
    Text {
        objectName: "loudnessProgress"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 20
        visible: Project.loudness.isMeasuring
        text: "Measuring… " + Math.round(Project.loudness.progress * 100) + " %"
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        DialogButton {
            objectName: "closeLoudnessButton"
            width: 80
            label: Project.loudness.isMeasuring ? "Cancel" : "Close"
            onMouseUp: Project.loudness.isMeasuring ? Project.loudness.cancel() : window.close()
        }
        DialogButton {
            objectName: "analyseLoudnessButton"
            width: 80
            label: "Measure"
            enabled: !Project.loudness.isMeasuring
            backgroundColor: "#329a53"
            onMouseUp: Project.loudness.analyse(Project.samplesPerSecond > 0 ? Project.samplesPerSecond : 44100, channels.currentValue())
        }
    }
}
