import QtQuick
import Vexal.ViewModels
import "Controls"
import "Fonts"

// The export options; the main window asks where to write the file once they are chosen. The
// choices stay for the next time, the loudness target with the project.
CustomWindow {
    id: window
    signal startExport(string format, int sampleRate, int channelCount)
    title: "Export to File"
    width: 440
    height: options.height + (checks.visible ? checks.implicitHeight + 8 : 0) + 84
    minimumWidth: 440
    maximumWidth: 440
    minimumHeight: height
    maximumHeight: height
    color: "#23212b"

    GroupBox {
        id: options
        x: 16
        y: 16
        width: parent.width - 32
        height: choices.implicitHeight + 36
        title: "Export Options"
        Column {
            id: choices
            spacing: 12
            DropDownMenu {
                id: format
                objectName: "formatMenu"
                labelText: "Format"
                labelWidth: 80
                boxHeight: 28
                model: ["WAV", "MP3"]
                modelValues: ["WAV", "MP3"]
                currentIndex: 1
            }
            DropDownMenu {
                id: sampleRate
                objectName: "sampleRateMenu"
                labelText: "Sample Rate"
                labelWidth: 80
                boxHeight: 28
                model: ["44100", "48000"]
                modelValues: [44100, 48000]
                currentIndex: 0
            }
            DropDownMenu {
                id: channels
                objectName: "channelsMenu"
                labelText: "Channels"
                labelWidth: 80
                boxHeight: 28
                model: ["Mono", "Stereo"]
                modelValues: [1, 2]
                currentIndex: 0
                onActivated: Project.exportOptions.followChannels(channels.currentValue())
            }
            DropDownMenu {
                id: bitRate
                objectName: "bitRateMenu"
                labelText: "Bit Rate"
                labelWidth: 80
                boxHeight: 28
                enabled: format.currentIndex === 1
                model: Project.exportOptions.bitRates
                onActivated: (index) => Project.exportOptions.bitRateIndex = index
            }
            Binding {
                target: bitRate
                property: "currentIndex"
                value: Project.exportOptions.bitRateIndex
            }
            OptionCheckBox {
                objectName: "variableBitRateBox"
                text: "Variable bit rate"
                enabled: format.currentIndex === 1
                checked: Project.exportOptions.variableBitRate
                onToggled: Project.exportOptions.variableBitRate = checked
            }
            OptionCheckBox {
                objectName: "jsonChaptersBox"
                text: "Also write chapters as JSON"
                enabled: format.currentIndex === 1
                checked: Project.exportOptions.jsonChapters
                onToggled: Project.exportOptions.jsonChapters = checked
            }
            LoudnessTargetChooser {
                width: options.width - 24
                // The mono podcast target is meant for a mono file.
                onChosen: (index) => {
                    if (index === 2) {
                        channels.currentIndex = 0
                        Project.exportOptions.followChannels(1)
                    }
                }
            }
        }
    }
    Text {
        id: checks
        objectName: "exportChecks"
        x: 16
        y: options.y + options.height + 8
        width: parent.width - 32
        visible: text !== ""
        // Asked again each time the window shows: the chapters may have changed meanwhile.
        text: window.visible ? Project.exportOptions.checks(format.currentValue(), Project.exportOptions.jsonChapters) : ""
        wrapMode: Text.WordWrap
        color: "#ffb36e"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(11)
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        DialogButton {
            objectName: "cancelExportButton"
            width: 80
            label: "Cancel"
            onMouseUp: window.close()
        }
        DialogButton {
            objectName: "startExportButton"
            width: 80
            label: "Export"
            backgroundColor: "#329a53"
            onMouseUp: window.startExport(format.currentValue(), sampleRate.currentValue(), channels.currentValue())
        }
    }
}
