pragma ComponentBehavior: Bound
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
        // One glyph per place, made once: a model of the characters themselves would make every
        // glyph again each time the playhead moves.
        Repeater {
            model: display.timeText.length
            // A digit or a separator, whichever the character is.
            Item {
                id: glyph
                required property int index
                readonly property string modelData: display.timeText.charAt(glyph.index)
                readonly property bool isSeparator: modelData === ":" || modelData === "."
                width: isSeparator ? separatorGlyph.width : digitGlyph.width
                height: isSeparator ? separatorGlyph.height : digitGlyph.height
                SegmentedLcdDigit {
                    id: digitGlyph
                    visible: !glyph.isSeparator
                    value: glyph.isSeparator ? -1 : parseInt(glyph.modelData)
                }
                SegmentedLcdSeparator {
                    id: separatorGlyph
                    visible: glyph.isSeparator
                    colon: glyph.modelData === ":"
                }
            }
        }
    }
}
