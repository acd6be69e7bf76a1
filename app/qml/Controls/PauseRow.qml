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
    // The list's heading: the column names, without a tick box or a button.
    property bool heading: false
    signal tickToggled(int index, bool ticked)
    signal playRequested(int index)
    height: 30
    color: heading ? "transparent" : index % 2 === 0 ? "#2a2833" : "#312f3d"

    Text {
        x: 32
        visible: row.heading
        anchors.verticalCenter: parent.verticalCenter
        text: row.startText
        color: "#6f6c7b"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(11)
    }
    OptionCheckBox {
        id: tick
        objectName: "pauseTick"
        visible: !row.heading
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
        color: row.heading ? "#6f6c7b" : "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(row.heading ? 11 : 12)
    }
    Text {
        x: 260
        width: 80
        anchors.verticalCenter: parent.verticalCenter
        text: row.savedText
        horizontalAlignment: Text.AlignRight
        color: row.heading ? "#6f6c7b" : "#54cd7a"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(row.heading ? 11 : 12)
    }
    DialogButton {
        objectName: "playPauseButton"
        visible: !row.heading
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        height: 24
        label: "Play"
        onMouseUp: row.playRequested(row.index)
    }
}
