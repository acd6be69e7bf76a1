import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// A menu of the bar as wide as its widest entry (Basic's menus keep a fixed width), whose
// entries show their shortcuts.
Menu {
    id: menu
    // Set on the menus of the bar, whose title opened them.
    property bool ofMenuBar: false

    function hasOpenSubmenu() {
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry && entry.subMenu && entry.subMenu.visible)
                return true
        }
        return false
    }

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

    // Escape closes a menu of the bar through its title, as a click on the title would. Closed
    // by the popup itself while the pointer rests on the title, the bar would still count the
    // menu as open and take the next click on the title for closing it.
    Shortcut {
        sequence: "Escape"
        enabled: menu.ofMenuBar && menu.visible && !menu.hasOpenSubmenu()
        onActivated: (menu.parent as T.MenuBarItem).triggered()
    }
}
