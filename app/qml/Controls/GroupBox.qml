import QtQuick
import "../Fonts"

// A thin frame with a small title on a patch of the background colour.
Item {
    id: box
    property string title: ""
    property color backgroundColor: "#23212b"
    default property alias content: inside.data

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 6
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Rectangle {
        x: 8
        width: caption.implicitWidth + 8
        height: caption.implicitHeight
        color: box.backgroundColor
        Text {
            id: caption
            anchors.centerIn: parent
            text: box.title
            color: Qt.rgba(1, 1, 1, 0.24)
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(10)
        }
    }
    Item {
        id: inside
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.margins: 8
    }
}
