pragma ComponentBehavior: Bound

import QtQuick
import Vexal.ViewModels
import "Controls"
import "Fonts"

// Finds the pauses of a conversation, lists them to be unticked or heard, and shortens the ticked
// ones as one undo step.
CustomWindow {
    id: window
    title: "Shorten Silences"
    width: 520
    height: 560
    minimumWidth: 520
    maximumWidth: 520
    minimumHeight: 420

    readonly property SilencesViewModel silences: Project.silences

    GroupBox {
        id: options
        x: 16
        y: 16
        width: parent.width - 32
        height: fields.implicitHeight + 36
        title: "Pauses"
        Column {
            id: fields
            spacing: 6
            NumberField {
                id: threshold
                objectName: "pauseThreshold"
                labelText: "Below"
                unit: "dBFS"
                value: -45
                minimum: -100
                maximum: -1
            }
            NumberField {
                id: minimumPause
                objectName: "minimumPause"
                labelText: "Longer than"
                unit: "s"
                value: 1
                minimum: 0.1
                maximum: 60
            }
            NumberField {
                id: keep
                objectName: "keptPause"
                labelText: "Shorten to"
                unit: "s"
                value: 0.5
                minimum: 0
                maximum: 60
            }
            DropDownMenu {
                id: scope
                objectName: "pauseScopeMenu"
                labelText: "Where"
                boxHeight: 28
                boxWidth: 260
                model: ["All tracks together", "Selected track"]
                modelValues: [true, false]
            }
        }
    }
    PauseRow {
        id: heading
        anchors.top: options.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 12
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        heading: true
        index: 1
        startText: "Starts at"
        lengthText: "Length"
        savedText: "Saves"
        ticked: false
    }
    ListView {
        id: list
        objectName: "pauseList"
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: summary.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        clip: true
        model: window.silences.pauses
        delegate: PauseRow {
            width: ListView.view.width
            onTickToggled: (index, ticked) => window.silences.setTicked(index, ticked)
            onPlayRequested: (index) => window.silences.play(index)
        }
    }
    Text {
        id: summary
        objectName: "pauseSummary"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: 16
        wrapMode: Text.WordWrap
        text: window.silences.isSearching ? "Searching… " + Math.round(window.silences.progress * 100) + " %"
              : window.silences.errorText !== "" ? window.silences.errorText : window.silences.summaryText
        color: window.silences.errorText !== "" ? "#ff6e6e" : "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        DialogButton {
            objectName: "closeSilencesButton"
            width: 80
            label: window.silences.isSearching ? "Cancel" : "Close"
            onMouseUp: window.silences.isSearching ? window.silences.cancel() : window.close()
        }
        DialogButton {
            objectName: "findPausesButton"
            width: 80
            label: "Find"
            enabled: !window.silences.isSearching
            onMouseUp: window.silences.find(threshold.typedValue, minimumPause.typedValue, keep.typedValue, scope.currentValue())
        }
        DialogButton {
            objectName: "shortenPausesButton"
            width: 80
            label: "Shorten"
            enabled: window.silences.canShorten
            backgroundColor: "#329a53"
            onMouseUp: window.silences.shorten()
        }
    }
}
