import QtQuick

// A raised square button whose face drops when pressed.
Item {
    id: button
    property bool active: false
    property bool disabled: false
    property bool hoverEnabled: true
    property color backgroundColor: "#33303f"
    property string toolTipText: ""
    property string toolTipShortcutKey: ""
    default property alias content: face.data
    signal mouseDown
    signal mouseUp

    width: 36
    height: 28
    readonly property bool pressed: area.pressed
    readonly property real lift: pressed ? 0 : 2
    readonly property color faceColor: Qt.hsla(backgroundColor.hslHue, backgroundColor.hslSaturation,
        Math.min(1, backgroundColor.hslLightness + (pressed ? 0.06 : area.containsMouse ? 0.03 : 0)),
        1)

    Rectangle {
        x: 4
        y: 2
        width: parent.width
        height: parent.height
        radius: 4
        color: "black"
        opacity: 0.32
    }
    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.color: Qt.rgba(0, 0, 0, 0.56)
    }
    Rectangle {
        id: face
        x: 1
        y: 1 - button.lift + 2
        width: parent.width - 2
        height: parent.height - 2 - 2
        radius: 4
        color: button.faceColor
        border.color: Qt.lighter(button.faceColor, 1.05)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: !button.disabled
        hoverEnabled: button.hoverEnabled
        onPressed: button.mouseDown()
        onClicked: button.mouseUp()
    }
    BorderedToolTip {
        visible: area.containsMouse && button.toolTipText !== ""
        text: button.toolTipText
        shortcutKey: button.toolTipShortcutKey
    }
}
