import QtQuick

// A two-pixel vertical groove between groups of the header.
Row {
    Rectangle { width: 1; height: parent.height; color: "black"; opacity: 0.56 }
    Rectangle { width: 1; height: parent.height; color: "#33303f" }
}
