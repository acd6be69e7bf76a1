import QtQuick

// A sunken frame: dark top and left edges, light bottom and right edges.
Item {
    anchors.fill: parent
    Rectangle { width: parent.width; height: 1; color: "black"; opacity: 0.56 }
    Rectangle { width: 1; height: parent.height; color: "black"; opacity: 0.56 }
    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: "white"; opacity: 0.16 }
    Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: "white"; opacity: 0.16 }
}
