pragma ComponentBehavior: Bound
import QtQuick

// A colon or a dot between the digits of the time display.
Item {
    id: separator
    property bool colon: true
    property bool on: true
    property color litColor: "#54cd7a"
    width: 8
    height: 28
    Repeater {
        model: separator.colon ? [0.3, 0.7] : [0.93]
        Rectangle {
            required property real modelData
            x: (separator.width - 3) / 2
            y: separator.height * modelData - 1.5
            width: 3
            height: 3
            radius: 1
            color: separator.on ? separator.litColor : Qt.rgba(1, 1, 1, 0.06)
        }
    }
}
