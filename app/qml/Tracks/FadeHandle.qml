import QtQuick
import Vexal.Views

// The 8 × 8 square a fade's length is dragged with. It shows the dragged length until the
// release commits it.
Item {
    id: handle
    required property real committedDuration
    required property real pixelsPerSecond
    // A fade-out grows as the handle goes left.
    property bool growsLeftwards: false
    readonly property real duration: area.pressed ? draggedDuration : committedDuration
    readonly property bool active: area.pressed || area.containsMouse
    property real draggedDuration: 0
    property real pressSceneX: 0

    // Released with a length other than the committed one.
    signal committed(real duration)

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
        function dragTo(sceneX) {
            const pixels = handle.growsLeftwards ? handle.pressSceneX - sceneX : sceneX - handle.pressSceneX
            handle.draggedDuration = ViewContext.draggedFadeDuration(handle.committedDuration, pixels / handle.pixelsPerSecond)
        }
        onPressed: (mouse) => {
            handle.pressSceneX = mapToItem(null, mouse.x, mouse.y).x
            handle.draggedDuration = handle.committedDuration
        }
        onPositionChanged: (mouse) => {
            if (pressed)
                dragTo(mapToItem(null, mouse.x, mouse.y).x)
        }
        onReleased: (mouse) => {
            dragTo(mapToItem(null, mouse.x, mouse.y).x)
            if (handle.draggedDuration !== handle.committedDuration)
                handle.committed(handle.draggedDuration)
        }
    }
}
