import QtQuick

// A level bar on black: the average fills from the start, the peak is a one-pixel line; both
// take the colour of the peak.
Rectangle {
    id: indicator
    property real average: 0
    property real peak: 0
    property bool vertical: false
    readonly property color levelColor: peak >= 0.95 ? "#ff6e6e" : peak >= 0.85 ? "#ffdd5c" : "#54cd7a"
    color: "black"

    Rectangle {
        color: indicator.levelColor
        x: 0
        y: indicator.vertical ? indicator.height * (1 - indicator.average) : 0
        width: indicator.vertical ? indicator.width : indicator.width * indicator.average
        height: indicator.vertical ? indicator.height * indicator.average : indicator.height
    }
    Rectangle {
        color: indicator.levelColor
        x: indicator.vertical ? 0 : Math.min(indicator.width - 1, indicator.width * indicator.peak)
        y: indicator.vertical ? Math.max(0, indicator.height * (1 - indicator.peak) - 1) : 0
        width: indicator.vertical ? indicator.width : 1
        height: indicator.vertical ? 1 : indicator.height
        visible: indicator.peak > 0
    }
}
