import QtQuick
import Vexal.Views

// A clip's title strip: dragging it moves the selected clips, its 3-pixel edges trim the clip.
Item {
    id: header
    required property string title

    // A left press without modifiers at height `y` in the strip, the pointer's moves while pressed
    // and the release; the clip starts moving once past the drag distance. Points are in the
    // scene: the strip moves with the clips.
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
    // A press with Shift, Control or Alt is left to the items below.
    MouseArea {
        id: dragArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: (mouse) => {
            mouse.accepted = !(mouse.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier))
            if (mouse.accepted)
                header.movePressed(dragArea.mapToItem(null, mouse.x, mouse.y), mouse.y)
        }
        onPositionChanged: (mouse) => header.moveDragged(dragArea.mapToItem(null, mouse.x, mouse.y))
        onReleased: (mouse) => {
            header.moveDragged(dragArea.mapToItem(null, mouse.x, mouse.y))
            header.moveReleased()
        }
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
