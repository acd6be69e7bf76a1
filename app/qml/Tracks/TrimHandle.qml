import QtQuick

// One edge of a clip's header: dragging it trims the clip. Distances are taken on the screen,
// since the handle moves with the edge it drags.
MouseArea {
    id: handle
    // Horizontal pixels since the press; released on the last report.
    signal started()
    signal trimDragged(real pixels, bool released)
    property real pressSceneX: 0

    width: 3
    acceptedButtons: Qt.LeftButton
    cursorShape: Qt.SizeHorCursor
    onPressed: (mouse) => {
        pressSceneX = mapToItem(null, mouse.x, mouse.y).x
        handle.started()
    }
    onPositionChanged: (mouse) => handle.trimDragged(mapToItem(null, mouse.x, mouse.y).x - pressSceneX, false)
    onReleased: (mouse) => handle.trimDragged(mapToItem(null, mouse.x, mouse.y).x - pressSceneX, true)
}
