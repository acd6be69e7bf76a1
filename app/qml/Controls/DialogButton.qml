import QtQuick
import "../Fonts"

// A dialog's answer: a raised button as wide as its text plus 28 pixels.
LorruButton {
    id: button
    property string label: ""
    width: caption.implicitWidth + 28
    opacity: enabled ? 1 : 0.45
    Text {
        id: caption
        anchors.centerIn: parent
        text: button.label
        color: "#e5e4eb"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
}
