import QtQuick
import Vexal.Views
import "../Controls"

// A clip's title strip: dragging it moves the selected clips, its 3-pixel edges trim the clip.
Item {
    id: header
    required property string title

    // A left press without modifiers, and its release without a drag.
    signal pressed()
    signal clicked()
    // A drag of the strip: screen pixels since the press (the strip moves with the clips).
    signal moveDragged(real dx, real dy, bool released)
    signal trimPressed()
    signal trimDragged(bool leftEdge, real pixels, bool released)
    // Where the press was, in the strip's own coordinates.
    property point pressPoint
    property point pressScenePoint
    property bool moved: false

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
            header.pressPoint = Qt.point(mouse.x, mouse.y)
            header.pressScenePoint = mapToItem(null, mouse.x, mouse.y)
            header.moved = false
            header.pressed()
        }
        onOffsetChanged: (pixels, currentPoint, isReleased) => {
            const scene = mapToItem(null, currentPoint.x, currentPoint.y)
            header.moved = true
            header.moveDragged(scene.x - header.pressScenePoint.x, scene.y - header.pressScenePoint.y, isReleased)
        }
        onReleased: {
            if (!header.moved)
                header.clicked()
        }
    }
    TrimHandle {
        objectName: "trimStart"
        anchors.left: parent.left
        height: parent.height
        onStarted: header.trimPressed()
        onTrimDragged: (pixels, released) => header.trimDragged(true, pixels, released)
    }
    TrimHandle {
        objectName: "trimEnd"
        anchors.right: parent.right
        height: parent.height
        onStarted: header.trimPressed()
        onTrimDragged: (pixels, released) => header.trimDragged(false, pixels, released)
    }
}
