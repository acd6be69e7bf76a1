pragma ComponentBehavior: Bound
import QtQuick
import "../Fonts"

// A track's vertical meter with its decibel scale, gain line and gain slider. The gain is written
// back by the owner, never by the meter.
Item {
    id: meter
    property string text: ""
    property int channelCount: 2
    property real leftAvg: 0
    property real leftPeak: 0
    property real rightAvg: 0
    property real rightPeak: 0
    property real gain: 1
    signal gainUpdated(real new_gain)
    width: 47

    Text {
        id: caption
        anchors.horizontalCenter: parent.horizontalCenter
        text: meter.text
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(10)
    }
    Item {
        id: column
        anchors.top: caption.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        x: 4
        width: 14
        Row {
            anchors.fill: parent
            spacing: 2
            LevelIndicator {
                vertical: true
                width: meter.channelCount === 1 ? 14 : 6
                height: column.height
                average: meter.leftAvg
                peak: meter.leftPeak
            }
            LevelIndicator {
                visible: meter.channelCount !== 1
                vertical: true
                width: 6
                height: column.height
                average: meter.rightAvg
                peak: meter.rightPeak
            }
        }
        Rectangle {
            x: -2
            y: (1 - meter.gain) * column.height
            width: column.width + 4
            height: 2
            color: "white"
        }
    }
    Repeater {
        model: 11
        Item {
            id: tick
            required property int index
            x: column.x + column.width + 2
            y: column.y + index * (column.height - 1) / 10
            Rectangle { width: tick.index % 2 === 0 ? 4 : 2; height: 1; color: "white"; opacity: 0.32 }
            Text {
                x: 6
                y: -height / 2
                visible: tick.index % 2 === 0
                text: tick.index / 2 * 12
                color: Qt.rgba(1, 1, 1, 0.32)
                font.family: Fonts.roboto
                font.pointSize: Fonts.portableFontPointSize(7)
            }
        }
    }
    MouseArea {
        anchors.fill: column
        onPressed: (mouse) => meter.gainUpdated(Math.max(0, Math.min(1, 1 - (mouse.y + 1) / column.height)))
        onPositionChanged: (mouse) => {
            if (pressed)
                meter.gainUpdated(Math.max(0, Math.min(1, 1 - (mouse.y + 1) / column.height)))
        }
    }
}
