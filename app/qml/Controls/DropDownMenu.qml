pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// A label and a combo box of choices, each with a value behind it.
Row {
    id: menu
    property string labelText: ""
    property int labelWidth: 120
    // The closed box's height; the open list's rows stay 30 pixels high.
    property int boxHeight: 30
    property int boxWidth: 220
    property var model: []
    property var modelValues: []
    property alias currentIndex: box.currentIndex
    signal activated(int index)
    spacing: 8

    function currentValue() {
        return modelValues[box.currentIndex]
    }

    Text {
        width: menu.labelWidth
        anchors.verticalCenter: parent.verticalCenter
        text: menu.labelText
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    ComboBox {
        id: box
        width: menu.boxWidth
        height: menu.boxHeight
        enabled: menu.enabled
        model: menu.model
        focusPolicy: Qt.NoFocus
        onActivated: (index) => menu.activated(index)
        contentItem: Text {
            leftPadding: 8
            text: box.displayText
            verticalAlignment: Text.AlignVCenter
            color: "#54cd7a"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(12)
            elide: Text.ElideRight
        }
        background: Rectangle { color: "#18171c"; border.color: "black" }
        indicator: Text {
            x: box.width - width - 8
            anchors.verticalCenter: parent.verticalCenter
            text: "▾"
            color: "#54cd7a"
        }
        delegate: ItemDelegate {
            required property int index
            required property var modelData
            width: box.width
            height: 30
            text: modelData
            highlighted: box.highlightedIndex === index
        }
    }
}
