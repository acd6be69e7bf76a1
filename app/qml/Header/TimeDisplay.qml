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
            // A digit or a separator, whichever the character is.
            Item {
                id: glyph
                required property string modelData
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
