pragma ComponentBehavior: Bound
import QtQuick
import "../Fonts"

// The master meter: level bars over a decibel scale, the gain line and a gain slider. The gain is
// written back by the owner, never by the meter.
Item {
    id: meter
    property int channelCount: 2
    property real leftAvg: 0
    property real leftPeak: 0
    property real rightAvg: 0
    property real rightPeak: 0
    property real gain: 1
    signal gainUpdated(real new_gain)

    width: 170
    height: 50
    readonly property real barWidth: width

    Item {
        id: bar
        width: meter.width
        height: 36
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            LevelIndicator {
                width: bar.width
                height: meter.channelCount === 1 ? 6 : 2
                average: meter.leftAvg
                peak: meter.leftPeak
            }
            LevelIndicator {
                visible: meter.channelCount !== 1
                width: bar.width
                height: 2
                average: meter.rightAvg
                peak: meter.rightPeak
            }
        }
        Repeater {
            model: 16
            Rectangle {
                required property int index
                readonly property bool heavy: index % 3 === 0
                x: index * (bar.width - 1) / 15
                y: heavy ? 26 : 28
                width: 1
                height: heavy ? 4 : 2
                color: "white"
                opacity: 0.32
            }
        }
        Repeater {
            model: [60, 48, 36, 24, 12, 0]
            Text {
                required property int index
                required property int modelData
                x: index * 3 * (bar.width - 1) / 15 - width / 2
                y: 0
                text: modelData
                color: Qt.rgba(1, 1, 1, 0.32)
                font.family: Fonts.roboto
                font.pointSize: Fonts.portableFontPointSize(7)
            }
        }
        Rectangle {
            x: Math.max(0, meter.gain * bar.width - 3)
            y: 10
            width: 3
            height: 14
            color: "white"
        }
    }
    Item {
        id: slider
        y: 38
        width: meter.width
        height: 10
        Rectangle {
            id: handle
            objectName: "gainHandle"
            x: meter.gain * slider.width - 1 - width / 2
            width: 12
            height: 10
            radius: 2
            color: "#acaab3"
        }
        MouseArea {
            anchors.fill: parent
            onPositionChanged: (mouse) => {
                if (pressed)
                    meter.gainUpdated(Math.max(0, Math.min(1, (mouse.x + 1) / slider.width)))
            }
            onPressed: (mouse) => meter.gainUpdated(Math.max(0, Math.min(1, (mouse.x + 1) / slider.width)))
        }
    }
}
