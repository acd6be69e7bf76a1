pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The editor of a built-in effect: one row per parameter, a slider for continuous values and an
// ON/OFF button for switches.
Rectangle {
    id: root
    required property var dataAdaptor
    color: "#f4f4f4"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Repeater {
            model: root.dataAdaptor

            RowLayout {
                id: row
                required property int index
                required property string parameterName
                required property real parameterValue
                required property real parameterValueMin
                required property real parameterValueMax
                required property real parameterValueDefault
                required property string parameterValueSuffix
                required property bool parameterValueIsContinuous
                Layout.preferredHeight: 20
                spacing: 8

                Label {
                    text: row.parameterName
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 90
                }

                Button {
                    visible: !row.parameterValueIsContinuous
                    text: row.parameterValue > 0 ? "ON" : "OFF"
                    onClicked: root.dataAdaptor.updateParameterValueAtIndex(
                                   row.index, row.parameterValue > 0 ? -1.0 : 1.0)
                }

                Slider {
                    id: slider
                    visible: row.parameterValueIsContinuous
                    Layout.fillWidth: true
                    from: row.parameterValueMin
                    to: row.parameterValueMax
                    value: row.parameterValue
                    property double lastPress: 0
                    onMoved: root.dataAdaptor.updateParameterValueAtIndex(row.index, value)
                    onPressedChanged: {
                        if (!pressed)
                            return
                        const now = Date.now()
                        if (now - lastPress < 300)
                            root.dataAdaptor.updateParameterValueAtIndex(
                                        row.index, row.parameterValueDefault)
                        lastPress = now
                    }

                    background: Rectangle {
                        x: slider.leftPadding
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        width: slider.availableWidth
                        height: 4
                        radius: 2
                        color: "#c8c8c8"

                        readonly property real span: slider.to - slider.from
                        readonly property real defaultX:
                            (row.parameterValueDefault - slider.from) / span * width
                        readonly property real valueX: slider.visualPosition * width

                        Rectangle {  // between the default and the current value
                            x: Math.min(parent.defaultX, parent.valueX)
                            width: Math.abs(parent.valueX - parent.defaultX)
                            height: parent.height
                            color: "#4a90d9"
                        }
                        Rectangle {  // the default
                            x: parent.defaultX - 1
                            y: -3
                            width: 2
                            height: parent.height + 6
                            color: "#606060"
                        }
                    }
                }

                Label {
                    visible: row.parameterValueIsContinuous
                    text: row.parameterValue.toFixed(1) + row.parameterValueSuffix
                    Layout.preferredWidth: 80
                }
            }
        }
    }
}
