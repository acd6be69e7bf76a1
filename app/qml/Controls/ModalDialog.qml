import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// A modal question with up to three answers, as tall as its message needs within the window (a
// longer message scrolls). A button closes the dialog first, then reports the answer.
Popup {
    id: dialog
    property string title: ""
    property string message: ""
    property string confirmText: "OK"
    property string abortText: ""
    property string cancelText: ""
    signal confirmed
    signal aborted
    signal cancelled

    width: 420
    height: Math.min(Math.max(200, titleStrip.height + messageText.implicitHeight + buttons.height + 48),
                     parent ? parent.height - 32 : 200)
    // Kept inside the window however tall it is.
    margins: 16
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    background: Rectangle { color: "#23212b"; border.color: "black" }

    Rectangle {
        id: titleStrip
        width: parent.width
        height: 46
        color: "#18171c"
        Text {
            anchors.centerIn: parent
            text: dialog.title
            color: "#e5e4eb"
            font.family: Fonts.robotoBold
            font.bold: true
            font.pointSize: Fonts.portableFontPointSize(16)
        }
    }
    Flickable {
        id: messageArea
        anchors.top: titleStrip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: 16
        contentHeight: messageText.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Text {
            id: messageText
            width: messageArea.width
            text: dialog.message
            wrapMode: Text.Wrap
            lineHeight: 1.4
            color: "#e5e4eb"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(14)
        }
    }
    DialogButton {
        objectName: "cancelButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: dialog.cancelText !== ""
        label: dialog.cancelText
        onMouseUp: { dialog.close(); dialog.cancelled() }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        DialogButton {
            objectName: "abortButton"
            visible: dialog.abortText !== ""
            label: dialog.abortText
            onMouseUp: { dialog.close(); dialog.aborted() }
        }
        DialogButton {
            objectName: "confirmButton"
            label: dialog.confirmText
            backgroundColor: "#329a53"
            onMouseUp: { dialog.close(); dialog.confirmed() }
        }
    }
}
