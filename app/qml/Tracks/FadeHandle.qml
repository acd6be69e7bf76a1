import QtQuick

// The 8 × 8 square a fade's length is dragged with. It shows the dragged length while pressed;
// it reports the pointer's x in the scene, since it moves with the fade it drags.
Item {
    id: handle
    required property real committedDuration
    required property real draggedDuration
    readonly property real duration: area.pressed ? draggedDuration : committedDuration
    readonly property bool active: area.pressed || area.containsMouse

    signal pressedAt(real sceneX)
    signal movedTo(real sceneX)
    signal releasedAt(real sceneX)

    width: 8
    height: 8

    Rectangle {
        x: 1
        y: 1
        width: 8
        height: 8
        color: "transparent"
        border.color: "black"
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "white"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.SizeHorCursor
        onPressed: (mouse) => handle.pressedAt(area.mapToItem(null, mouse.x, mouse.y).x)
        onPositionChanged: (mouse) => {
            if (area.pressed)
                handle.movedTo(area.mapToItem(null, mouse.x, mouse.y).x)
        }
        onReleased: (mouse) => handle.releasedAt(area.mapToItem(null, mouse.x, mouse.y).x)
    }
}
