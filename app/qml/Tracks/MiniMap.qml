import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "../Controls"

// An overview of every clip with the visible part and the playhead; pressing or dragging on it
// centres the time under the pointer in the view.
Rectangle {
    id: miniMap
    required property TimelineViewport viewport
    readonly property real endOfProject: viewport.endOfProject
    color: "#23212b"

    Rectangle {
        anchors.fill: parent
        anchors.margins: 6
        color: "#18171c"
        border.color: "black"
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: 3
            ProjectMiniMapView {
                id: map
                anchors.fill: parent
                project: Project
                Timer {
                    interval: 200
                    running: true
                    repeat: true
                    onTriggered: map.refresh()
                }
            }
            Rectangle {
                objectName: "miniMapViewport"
                x: miniMap.endOfProject > 0 ? miniMap.viewport.visibleStart / miniMap.endOfProject * inner.width : 0
                width: miniMap.endOfProject > 0 ? Math.max(3, (miniMap.viewport.visibleEnd - miniMap.viewport.visibleStart) / miniMap.endOfProject * inner.width) : 3
                height: inner.height
                color: Qt.rgba(1, 1, 1, 0.16)
                border.color: Qt.rgba(1, 1, 1, 0.6)
            }
            Rectangle {
                objectName: "miniMapPlayhead"
                x: (miniMap.endOfProject > 0 ? Project.playheadPositionInSeconds / miniMap.endOfProject * inner.width : 0) - width / 2
                width: 3
                height: inner.height
                color: "white"
                border.color: Qt.rgba(0, 0, 0, 0.56)
            }
            MouseArea {
                id: pointerArea
                anchors.fill: parent
                onPressed: (mouse) => miniMap.viewport.centreOnMiniMap(mouse.x, pointerArea.width)
                onPositionChanged: (mouse) => miniMap.viewport.centreOnMiniMap(mouse.x, pointerArea.width)
            }
        }
    }
    Separator { edge: Separator.Edge.Top }
}
