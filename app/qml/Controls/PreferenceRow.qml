import QtQuick
import "../Fonts"

// A label and a value text in one row of the preferences, with room for a button after them.
Row {
    id: row
    property string labelText: ""
    property int labelWidth: 110
    property string valueText: ""
    property int valueWidth: 220
    property int valueElide: Text.ElideRight
    default property alias extra: more.data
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
    Text {
        objectName: row.objectName + "Value"
        width: row.valueWidth
        anchors.verticalCenter: parent.verticalCenter
        text: row.valueText
        elide: row.valueElide
        color: "#6f6c7b"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    Row {
        id: more
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
