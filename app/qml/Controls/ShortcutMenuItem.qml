import QtQuick
import QtQuick.Controls.Basic

// A menu entry that shows its action's shortcut at the right, as desktop menus do.
MenuItem {
    id: entry
    readonly property string shortcutText: entry.action && entry.action.shortcut ? entry.action.shortcut.toString() : ""
    implicitWidth: Math.max(200, leftPadding + label.implicitWidth + 32 + keys.implicitWidth + rightPadding)
    contentItem: Item {
        implicitHeight: label.implicitHeight
        opacity: entry.enabled ? 1 : 0.3
        Text {
            id: label
            anchors.left: parent.left
            anchors.right: keys.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            font: entry.font
            elide: Text.ElideMiddle
            color: entry.highlighted ? entry.palette.highlightedText : entry.palette.windowText
        }
        Text {
            id: keys
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: entry.shortcutText
            font: entry.font
            color: label.color
            opacity: 0.6
        }
    }
}
