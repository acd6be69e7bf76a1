import QtQuick

// One edge of a clip's header: dragging it trims the clip. It reports the pointer's x in the
// scene, since the handle moves with the edge it drags.
MouseArea {
    id: handle
    signal pressedAt(real sceneX)
    signal movedTo(real sceneX)
    signal releasedAt(real sceneX)

    width: 3
    acceptedButtons: Qt.LeftButton
    cursorShape: Qt.SizeHorCursor
    onPressed: (mouse) => handle.pressedAt(handle.mapToItem(null, mouse.x, mouse.y).x)
    onPositionChanged: (mouse) => handle.movedTo(handle.mapToItem(null, mouse.x, mouse.y).x)
    onReleased: (mouse) => handle.releasedAt(handle.mapToItem(null, mouse.x, mouse.y).x)
}
