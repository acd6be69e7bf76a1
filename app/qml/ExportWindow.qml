import QtQuick
import "Controls"

// The export options; the main window asks where to write the file once they are chosen. The
// choices stay for the next time.
CustomWindow {
    id: window
    signal startExport(string format, int sampleRate, int channelCount)
    title: "Export to File"
    width: 360
    height: 230
    minimumWidth: 360
    maximumWidth: 360
    minimumHeight: 230
    maximumHeight: 230
    color: "#23212b"

    GroupBox {
        x: 16
        y: 16
        width: parent.width - 32
        height: 150
        title: "Export Options"
        Column {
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
            }
        }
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
