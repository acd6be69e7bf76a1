import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// A flat text button that lights up in its colour when highlighted. It takes no keyboard focus,
// so Space still reaches the transport after a click.
Button {
    id: button
    required property color highlightColor
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : 0.3
    contentItem: Text {
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.highlighted ? button.highlightColor : "#e5e4eb"
        opacity: 0.8
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(10)
    }
    background: Rectangle {
        radius: 4
        color: button.highlighted ? Qt.rgba(button.highlightColor.r, button.highlightColor.g, button.highlightColor.b, 0.16) : "transparent"
        border.color: button.highlighted ? Qt.rgba(button.highlightColor.r, button.highlightColor.g, button.highlightColor.b, 0.32) : Qt.rgba(1, 1, 1, 0.08)
    }
}
