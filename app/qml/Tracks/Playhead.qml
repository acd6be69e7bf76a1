import QtQuick
import Vexal.ViewModels

// The playhead over the timeline, from below the ruler's labels to the bottom, with a knob that
// drags it.
Item {
    id: playhead
    objectName: "playhead"
    required property real contentX
    required property real pixelsPerSecond
    // The furthest a drag may take the playhead, in view coordinates.
    required property real maximumX
    readonly property real lineTop: 70
    readonly property real viewX: Math.round(Project.playheadPositionInSeconds * pixelsPerSecond) - contentX

    x: viewX
    width: 1

    Rectangle { x: -1; y: playhead.lineTop; width: 3; height: playhead.height - y; color: Qt.rgba(0, 0, 0, 0.56) }
    Rectangle { y: playhead.lineTop; width: 1; height: playhead.height - y; color: "white" }

    // The knob's shadow, below and to the right: two soft discs rather than a blur, which would
    // need an offscreen layer and a shader that software drawing has not.
    Rectangle { x: ring.x - 1; y: ring.y - 1; width: 23; height: 23; radius: 11.5; color: Qt.rgba(0, 0, 0, 0.18) }
    Rectangle { x: ring.x + 1; y: ring.y + 1; width: 20; height: 20; radius: 10; color: Qt.rgba(0, 0, 0, 0.32) }
    Rectangle {
        id: ring
        x: -9
        y: playhead.lineTop - 9.5
        width: 19
        height: 19
        radius: 9.5
        color: "#1f1f1f"
        Rectangle {
            anchors.centerIn: parent
            width: 17
            height: 17
            radius: 8.5
            color: "#464352"
            border.color: Qt.lighter("#464352", 1.2)
            Rectangle {
                objectName: "playheadKnobDot"
                anchors.centerIn: parent
                width: 9
                height: 9
                radius: 4.5
                color: Project.isRecording ? "#ff6e6e" : Project.isPlaying ? "#54cd7a" : "#6275f5"
            }
        }
    }
    MouseArea {
        objectName: "playheadKnob"
        x: -8
        y: playhead.lineTop - 8.5
        width: 17
        height: 17
        cursorShape: Qt.SplitHCursor
        onPressed: (mouse) => Project.viewport.pressPlayheadKnob(mapToItem(playhead.parent, mouse.x, mouse.y).x)
        onPositionChanged: (mouse) => Project.viewport.dragPlayheadKnob(mapToItem(playhead.parent, mouse.x, mouse.y).x, playhead.maximumX)
    }
}
