import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// A choice that is on or off, with its label in the windows' colours.
CheckBox {
    id: box
    height: 24
    padding: 0
    spacing: 8
    focusPolicy: Qt.NoFocus
    indicator: Rectangle {
        x: box.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        color: "#18171c"
        border.color: "black"
        Text {
            anchors.centerIn: parent
            visible: box.checked
            text: "✓"
            color: "#54cd7a"
            font.pointSize: Fonts.portableFontPointSize(12)
        }
    }
    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        verticalAlignment: Text.AlignVCenter
        color: box.enabled ? "#acaab3" : "#6f6c7b"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
}
