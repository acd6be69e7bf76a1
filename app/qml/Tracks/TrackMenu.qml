import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels

// The context menu of a track row, opened at a time on the timeline.
Menu {
    id: menu
    required property ClipListViewModel clipList
    required property TrackListViewModel trackList
    required property int trackIndex
    // Where the row was clicked, in seconds.
    property real clickedTime: 0

    function openAt(time) {
        clickedTime = time
        popup()
    }

    MenuItem {
        objectName: "removeGapItem"
        text: "Remove Gap"
        onTriggered: menu.clipList.removeGap(menu.clickedTime)
    }
    MenuSeparator {}
    MenuItem {
        objectName: "pasteClipsItem"
        text: "Paste Clips at Playhead"
        enabled: Project.canPaste && !Project.isRecording
        onTriggered: Project.pasteSelectedClips()
    }
    MenuSeparator {}
    MenuItem {
        objectName: "selectTrackClipsItem"
        text: "Select Clips on Track"
        onTriggered: menu.trackList.selectClips(menu.trackIndex, menu.trackIndex, 0, -1, SelectionStyle.Mono)
    }
    MenuItem {
        objectName: "selectClipsFromPlayheadItem"
        text: "Select Clips From Playhead"
        onTriggered: menu.trackList.selectClips(menu.trackIndex, menu.trackIndex, Project.playheadPositionInSeconds, -1, SelectionStyle.Mono)
    }
}
