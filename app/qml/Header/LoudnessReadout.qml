import QtQuick
import "../Fonts"

// Momentary and short-term loudness of the master while playing; nothing otherwise.
Column {
    id: readout
    property string momentaryText: ""
    property string shortTermText: ""
    visible: momentaryText !== ""
    width: 110
    spacing: 2

    Text {
        objectName: "momentaryLoudness"
        text: "M  " + readout.momentaryText
        color: "#54cd7a"
        font.family: Fonts.robotoMono
        font.pointSize: Fonts.portableFontPointSize(11)
    }
    Text {
        objectName: "shortTermLoudness"
        text: "S  " + readout.shortTermText
        color: "#acaab3"
        font.family: Fonts.robotoMono
        font.pointSize: Fonts.portableFontPointSize(11)
    }
}
