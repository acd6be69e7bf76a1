import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// A label and a line of text to type.
Row {
    id: row
    property string labelText: ""
    property int labelWidth: 110
    property int fieldWidth: 260
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    height: 28
    spacing: 8

    Text {
        width: row.labelWidth
        anchors.verticalCenter: parent.verticalCenter
        text: row.labelText
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    TextField {
        id: field
        objectName: row.objectName + "Field"
        width: row.fieldWidth
        height: row.height
        color: "white"
        placeholderTextColor: "#6f6c7b"
        selectByMouse: true
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
        background: Rectangle { color: "#18171c"; border.color: field.activeFocus ? "#54cd7a" : "black" }
    }
}
