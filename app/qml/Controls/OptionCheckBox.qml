import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// A choice that is on or off, with its label in the windows' colours.
CheckBox {
    id: box
    focusPolicy: Qt.NoFocus
    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        verticalAlignment: Text.AlignVCenter
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
}
