import QtQuick

// A plus sign.
Item {
    property color fillColor: "white"
    width: 11
    height: 11
    Rectangle { y: (parent.height - 2) / 2; width: parent.width; height: 2; color: parent.fillColor }
    Rectangle { x: (parent.width - 2) / 2; width: 2; height: parent.height; color: parent.fillColor }
}
