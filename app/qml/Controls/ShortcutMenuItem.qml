pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic

// A menu entry that shows its action's shortcut at the right, as desktop menus do.
MenuItem {
    id: entry
    readonly property string shortcutText: entry.action && entry.action.shortcut ? entry.action.shortcut.toString() : ""
    implicitWidth: Math.max(200, leftPadding + contentItem.implicitWidth + rightPadding)
    // Its own component, since the texts need ids and an id inside the deferred content item
    // would have it made at once.
    component Content: Item {
        implicitWidth: label.implicitWidth + 32 + keys.implicitWidth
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
    contentItem: Content {}
}
