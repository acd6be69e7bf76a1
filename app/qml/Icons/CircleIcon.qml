import QtQuick

// A filled circle.
Rectangle {
    property color fillColor: "white"
    width: 11
    height: 11
    radius: width / 2
    color: fillColor
}
