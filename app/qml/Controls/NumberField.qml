import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// A label, a number typed in a field, and its unit; `edited` gives the number once it is typed.
Row {
    id: row
    property string labelText: ""
    property int labelWidth: 120
    property string unit: ""
    property real value: 0
    property real minimum: -100
    property real maximum: 100
    // What the field holds now, typed or not yet confirmed; `value` while it holds no number.
    readonly property real typedValue: field.acceptableInput ? Number(field.text) : value
    signal edited(real value)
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
        width: 64
        height: row.height
        text: row.value.toFixed(1)
        color: "#54cd7a"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
        validator: DoubleValidator { bottom: row.minimum; top: row.maximum; decimals: 1; notation: DoubleValidator.StandardNotation }
        background: Rectangle { color: "#18171c"; border.color: "black" }
        onEditingFinished: row.edited(Number(text))
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: row.unit
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
}
