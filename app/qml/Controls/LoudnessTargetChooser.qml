import QtQuick
import Vexal.ViewModels
import "../Fonts"

// The loudness an export is brought to: Off, a preset or a custom target, kept with the project.
Column {
    id: chooser
    property int labelWidth: 80
    // The user chose an entry (the project keeps it already).
    signal chosen(int index)
    spacing: 8

    DropDownMenu {
        id: presetMenu
        objectName: "loudnessMenu"
        labelText: "Loudness"
        labelWidth: chooser.labelWidth
        boxHeight: 28
        boxWidth: 280
        model: Project.loudness.presets
        onActivated: (index) => {
            Project.loudness.setPresetIndex(index)
            chooser.chosen(index)
        }
    }
    Binding {
        target: presetMenu
        property: "currentIndex"
        value: Project.loudness.presetIndex
    }
    Row {
        visible: Project.loudness.presetIndex === Project.loudness.presets.length - 1
        spacing: 12
        NumberField {
            objectName: "targetLufs"
            labelText: "Target"
            labelWidth: chooser.labelWidth
            unit: "LUFS"
            minimum: -40
            maximum: -5
            value: Project.loudness.targetLufs
            onEdited: (value) => Project.loudness.setCustomTarget(value, Project.loudness.truePeakCeiling)
        }
        NumberField {
            objectName: "truePeakCeiling"
            labelText: "Ceiling"
            labelWidth: 44
            unit: "dBTP"
            minimum: -9
            maximum: 0
            value: Project.loudness.truePeakCeiling
            onEdited: (value) => Project.loudness.setCustomTarget(Project.loudness.targetLufs, value)
        }
    }
    Text {
        width: chooser.width
        text: Project.loudness.monoRule
        wrapMode: Text.WordWrap
        color: "#6f6c7b"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(11)
    }
}
