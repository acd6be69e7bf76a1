import QtQuick
import Vexal.ViewModels

// The rubber band of a press-drag on the timeline (content coordinates). Clips preview the
// selection while it is dragged; the release selects them.
Rectangle {
    id: marquee
    objectName: "marquee"

    x: Project.selection.marqueeRect.x
    y: Project.selection.marqueeRect.y
    width: Project.selection.marqueeRect.width
    height: Project.selection.marqueeRect.height
    visible: Project.selection.marqueeVisible
    color: Qt.rgba(1, 1, 1, 0.08)
    border.color: "white"
    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        color: "transparent"
        border.color: "black"
    }
}
