import QtQuick
import "../Fonts"

// One pause found: ticked to be shortened, where it starts, how long it is, what shortening it
// saves, and a button that plays it in its place.
Rectangle {
    id: row
    required property int index
    required property string startText
    required property string lengthText
    required property string savedText
    required property bool ticked
    signal tickToggled(int index, bool ticked)
    signal playRequested(int index)
    height: 30
    color: index % 2 === 0 ? "#2a2833" : "#312f3d"

    OptionCheckBox {
        id: tick
        objectName: "pauseTick"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 150
        checked: row.ticked
        text: row.startText
        onToggled: row.tickToggled(row.index, checked)
    }
    Text {
        x: 170
        width: 80
        anchors.verticalCenter: parent.verticalCenter
        text: row.lengthText
        horizontalAlignment: Text.AlignRight
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    Text {
        x: 260
        width: 80
        anchors.verticalCenter: parent.verticalCenter
        text: row.savedText
        horizontalAlignment: Text.AlignRight
        color: "#54cd7a"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    DialogButton {
        objectName: "playPauseButton"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        height: 24
        label: "Play"
        onMouseUp: row.playRequested(row.index)
    }
}
