import QtQuick
import QtQuick.Controls.Basic

// A failure the user acknowledges with OK.
Dialog {
    property alias text: message.text
    modal: true
    standardButtons: Dialog.Ok

    Label {
        id: message
        width: 380
        wrapMode: Text.Wrap
    }
}
