import QtQuick

// Reports a left-button drag as the horizontal offset from the press, once the pointer has moved
// three pixels; a press with Shift, Control or Alt is left to the items below.
MouseArea {
    id: area
    signal offsetChanged(int pixels, point currentPoint, bool isReleased)
    property point pressPoint
    property point pressScreenPoint
    property bool dragging: false

    acceptedButtons: Qt.LeftButton
    onPressed: (mouse) => {
        if (mouse.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier)) {
            mouse.accepted = false
            return
        }
        pressPoint = Qt.point(mouse.x, mouse.y)
        pressScreenPoint = mapToGlobal(mouse.x, mouse.y)
        dragging = false
    }
    onPositionChanged: (mouse) => {
        const screen = mapToGlobal(mouse.x, mouse.y)
        if (!dragging && Math.max(Math.abs(screen.x - pressScreenPoint.x), Math.abs(screen.y - pressScreenPoint.y)) >= 3)
            dragging = true
        if (dragging)
            area.offsetChanged(Math.round(mouse.x - pressPoint.x), Qt.point(mouse.x, mouse.y), false)
    }
    onReleased: (mouse) => {
        if (dragging)
            area.offsetChanged(Math.round(mouse.x - pressPoint.x), Qt.point(mouse.x, mouse.y), true)
        dragging = false
    }
}
