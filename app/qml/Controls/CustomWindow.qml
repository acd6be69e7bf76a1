import QtQuick
import QtQuick.Window

// A secondary window that hides itself on Ctrl+W.
Window {
    id: window
    flags: Qt.Dialog
    color: "#23212b"
    Shortcut {
        sequence: "Ctrl+W"
        onActivated: window.hide()
    }
}
