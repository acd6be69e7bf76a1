import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "Controls"
import "Fonts"

// Makes room at the playhead on every track: what follows, chapters too, moves right.
CustomWindow {
    id: window
    title: "Insert Silence"
    width: 360
    height: 150
    minimumWidth: 360
    maximumWidth: 360
    minimumHeight: 150
    maximumHeight: 150

    Column {
        x: 16
        y: 16
        spacing: 10
        NumberField {
            id: length
            objectName: "silenceLength"
            labelText: "Length"
            labelWidth: 80
            unit: "s"
            value: 1
            minimum: 0.1
            maximum: 3600
        }
        Text {
            text: "At the playhead, " + ViewContext.formatTimeDisplay(Project.playheadPositionInSeconds) + ", on every track."
            color: "#6f6c7b"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(11)
        }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        DialogButton {
            objectName: "cancelSilenceButton"
            width: 80
            label: "Cancel"
            onMouseUp: window.close()
        }
        DialogButton {
            objectName: "insertSilenceButton"
            width: 80
            label: "Insert"
            enabled: !Project.isRecording
            backgroundColor: "#329a53"
            onMouseUp: {
                Project.silences.insertSilence(length.typedValue)
                window.close()
            }
        }
    }
}
