import QtQuick
import "../Controls"

// The playhead as lit segmented digits, HH:MM:SS.mmm.
Rectangle {
    id: display
    property string timeText: "00:00:00.000"
    width: 236
    height: 56
    color: "#18171c"

    DecoratedBorders {}
    Row {
        anchors.centerIn: parent
        spacing: 4
        Repeater {
            model: display.timeText.split("")
            Loader {
                required property string modelData
                sourceComponent: modelData === ":" || modelData === "." ? separatorGlyph : digitGlyph
                property string glyph: modelData
            }
        }
    }
    Component {
        id: digitGlyph
        SegmentedLcdDigit { value: parseInt(parent.glyph) }
    }
    Component {
        id: separatorGlyph
        SegmentedLcdSeparator { colon: parent.glyph === ":" }
    }
}
