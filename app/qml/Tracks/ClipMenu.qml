import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views

// The context menu of a clip; one per track, opened for the clip that asked.
Menu {
    id: menu
    required property ClipListViewModel clipList
    required property TrackListViewModel trackList
    required property int trackIndex
    // The clip the menu was opened for.
    property ClipViewModel clipData: null

    function openFor(clip) {
        clipData = clip
        popup()
    }

    MenuItem {
        objectName: "splitClipItem"
        text: "Split Clip at Playhead"
        enabled: menu.clipData !== null && ViewContext.isStrictlyInside(Project.playheadPositionInSeconds, menu.clipData.trackRegionStart, menu.clipData.trackRegionEnd)
        onTriggered: menu.clipList.cutClipByRegion(menu.clipData.clipId, Project.playheadPositionInSeconds, Project.playheadPositionInSeconds)
    }
    MenuSeparator {}
    MenuItem {
        objectName: "resetFadeInItem"
        text: "Reset Fade In"
        onTriggered: Project.resetFadeOfSelectedClips(true)
    }
    MenuItem {
        objectName: "resetFadeOutItem"
        text: "Reset Fade Out"
        onTriggered: Project.resetFadeOfSelectedClips(false)
    }
    MenuSeparator {}
    MenuItem {
        objectName: "copyClipsItem"
        text: "Copy Clips"
        onTriggered: Project.copySelectedClips()
    }
    MenuItem {
        objectName: "cutClipsItem"
        text: "Cut Clips"
        onTriggered: Project.cutSelectedClips()
    }
    MenuSeparator {}
    MenuItem {
        objectName: "deleteClipsItem"
        text: "Delete Clips"
        onTriggered: Project.deleteAllSelectedClips()
    }
    MenuSeparator {}
    MenuItem {
        objectName: "selectClipsOnTrackItem"
        text: "Select All Clips on Track"
        onTriggered: menu.trackList.selectClips(menu.trackIndex, menu.trackIndex, 0, -1, SelectionStyle.Mono)
    }
    MenuItem {
        objectName: "selectFromThisClipItem"
        text: "Select All From This Clip"
        onTriggered: menu.trackList.selectClips(menu.trackIndex, menu.trackIndex, menu.clipData.trackRegionStart, -1, SelectionStyle.Mono)
    }
}
