import QtQuick

// Two bars.
Item {
    property color fillColor: "white"
    width: 8
    height: 11
    Rectangle { width: 3; height: parent.height; color: parent.fillColor }
    Rectangle { x: 5; width: 3; height: parent.height; color: parent.fillColor }
}
