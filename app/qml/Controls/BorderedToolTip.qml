import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// A delayed tool tip; a shortcut key follows the text in brackets.
ToolTip {
    id: tip
    property string shortcutKey: ""
    delay: 800
    contentItem: Text {
        text: tip.shortcutKey === "" ? tip.text : tip.text + "  [" + tip.shortcutKey + "]"
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    background: Rectangle {
        color: "#18171c"
        border.color: Qt.rgba(1, 1, 1, 0.16)
    }
}
