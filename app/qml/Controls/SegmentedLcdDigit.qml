pragma ComponentBehavior: Bound
import QtQuick

// One seven-segment digit; any value outside 0–9 is blank.
Item {
    id: digit
    property int value: 0
    property color litColor: "#54cd7a"
    width: 16
    height: 28

    // Segments a–g of each digit, lit or not.
    readonly property var segments: [
        [1, 1, 1, 1, 1, 1, 0], [0, 1, 1, 0, 0, 0, 0], [1, 1, 0, 1, 1, 0, 1], [1, 1, 1, 1, 0, 0, 1],
        [0, 1, 1, 0, 0, 1, 1], [1, 0, 1, 1, 0, 1, 1], [1, 0, 1, 1, 1, 1, 1], [1, 1, 1, 0, 0, 0, 0],
        [1, 1, 1, 1, 1, 1, 1], [1, 1, 1, 1, 0, 1, 1]]
    readonly property var lit: value >= 0 && value <= 9 ? segments[value] : [0, 0, 0, 0, 0, 0, 0]
    readonly property real t: 2
    readonly property real half: height / 2

    component Segment: Rectangle {
        property bool on: false
        color: on ? digit.litColor : Qt.rgba(1, 1, 1, 0.06)
        radius: 1
    }
    Segment { on: digit.lit[0] === 1; x: digit.t; y: 0; width: digit.width - 2 * digit.t; height: digit.t }
    Segment { on: digit.lit[1] === 1; x: digit.width - digit.t; y: digit.t; width: digit.t; height: digit.half - digit.t }
    Segment { on: digit.lit[2] === 1; x: digit.width - digit.t; y: digit.half; width: digit.t; height: digit.half - digit.t }
    Segment { on: digit.lit[3] === 1; x: digit.t; y: digit.height - digit.t; width: digit.width - 2 * digit.t; height: digit.t }
    Segment { on: digit.lit[4] === 1; x: 0; y: digit.half; width: digit.t; height: digit.half - digit.t }
    Segment { on: digit.lit[5] === 1; x: 0; y: digit.t; width: digit.t; height: digit.half - digit.t }
    Segment { on: digit.lit[6] === 1; x: digit.t; y: digit.half - digit.t / 2; width: digit.width - 2 * digit.t; height: digit.t }
}
