import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "../Controls"

// Takes one dropped WAV or MP3 file onto the tracks (content coordinates): a green line one track
// tall marks where it will land; a drop below the last track is refused.
DropZone {
    id: zone
    objectName: "audioDropZone"
    required property real pixelsPerSecond
    required property int trackCount
    readonly property int row: ViewContext.dropRow(drag.y, trackCount)

    extensions: ["wav", "mp3"]
    onDropAccepted: (file_url) => {
        if (row < 0) {
            Project.promptMessageOccurred(PromptMessageType.Warn, "Audio files can only be dropped on a track.")
            return
        }
        Project.importAudioFile(file_url, row, Math.max(0, drag.x) / pixelsPerSecond)
    }

    Rectangle {
        objectName: "dropLine"
        x: zone.drag.x
        y: zone.row * ViewContext.trackRowHeight
        width: 1
        height: ViewContext.trackRowHeight
        color: "#54cd7a"
        visible: zone.hovering && zone.row >= 0
    }
}
