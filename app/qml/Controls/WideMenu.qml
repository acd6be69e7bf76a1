import QtQuick
import QtQuick.Controls.Basic

// A menu of the bar as wide as its widest entry (Basic's menus keep a fixed width), whose
// entries show their shortcuts.
Menu {
    id: menu
    delegate: ShortcutMenuItem {}
    width: {
        let widest = 200
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest + leftPadding + rightPadding
    }
}
