import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "../Controls"

// An overview of every clip with the visible part and the playhead; pressing or dragging on it
// asks for the time under the pointer to be centred.
Rectangle {
    id: miniMap
    signal centreRequested(real seconds)
    readonly property real endOfProject: Project.endOfProjectInSeconds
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
                x: miniMap.endOfProject > 0 ? Project.timelineVisableStart / miniMap.endOfProject * inner.width : 0
                width: miniMap.endOfProject > 0 ? Math.max(3, (Project.timelineVisableEnd - Project.timelineVisableStart) / miniMap.endOfProject * inner.width) : 3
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
                anchors.fill: parent
                onPressed: (mouse) => miniMap.centreRequested(ViewContext.miniMapTime(mouse.x, width, miniMap.endOfProject))
                onPositionChanged: (mouse) => miniMap.centreRequested(ViewContext.miniMapTime(mouse.x, width, miniMap.endOfProject))
            }
        }
    }
    Separator { edge: Separator.Edge.Top }
}
