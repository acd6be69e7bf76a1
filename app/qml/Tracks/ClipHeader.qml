import QtQuick
import Vexal.Views
import "../Controls"

// A clip's title strip: dragging it moves the selected clips, its 3-pixel edges trim the clip.
Item {
    id: header
    required property string title

    // A left press without modifiers at height `y` in the strip, the drag that follows (once past
    // the drag distance) and the release. Points are in the scene: the strip moves with the clips.
    signal movePressed(point scenePoint, real y)
    signal moveDragged(point scenePoint)
    signal moveReleased()
    // An edge's press, drag and release, at the pointer's x in the scene.
    signal trimPressed(bool startEdge, real sceneX)
    signal trimDragged(real sceneX)
    signal trimReleased(real sceneX)

    height: 20

    Text {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: header.title
        color: "white"
        // The system font, since file names may be in any script.
        font.pointSize: ViewContext.portableFontPointSize(10)
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.16)
    }
    DragableMouseArea {
        id: dragArea
        anchors.fill: parent
        onPressed: (mouse) => {
            if (mouse.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier))
                return
            header.movePressed(dragArea.mapToItem(null, mouse.x, mouse.y), mouse.y)
        }
        onOffsetChanged: (pixels, currentPoint) => header.moveDragged(dragArea.mapToItem(null, currentPoint.x, currentPoint.y))
        onReleased: header.moveReleased()
    }
    TrimHandle {
        objectName: "trimStart"
        anchors.left: parent.left
        height: parent.height
        onPressedAt: (sceneX) => header.trimPressed(true, sceneX)
        onMovedTo: (sceneX) => header.trimDragged(sceneX)
        onReleasedAt: (sceneX) => header.trimReleased(sceneX)
    }
    TrimHandle {
        objectName: "trimEnd"
        anchors.right: parent.right
        height: parent.height
        onPressedAt: (sceneX) => header.trimPressed(false, sceneX)
        onMovedTo: (sceneX) => header.trimDragged(sceneX)
        onReleasedAt: (sceneX) => header.trimReleased(sceneX)
    }
}
