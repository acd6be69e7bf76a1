import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views

// A time range over whole tracks (Alt-drag on the timeline, content coordinates). It stays, and
// Copy, Cut and Delete act on it, until the keyboard focus goes elsewhere. A menu (the menu
// bar's or a context menu) takes the focus for a while without ending it; when the menu closes
// the focus returns to the window and from there to the region.
Rectangle {
    id: region
    objectName: "regionSelection"
    required property real pixelsPerSecond
    readonly property TimelineSelection selection: Project.selection
    signal dismissed

    x: selection.regionFrom * pixelsPerSecond
    width: (selection.regionTo - selection.regionFrom) * pixelsPerSecond
    y: selection.regionTop
    height: selection.regionHeight
    visible: selection.regionVisible
    color: Qt.rgba(1, 0.867, 0.361, 0.10)

    function followFocus() {
        if (!visible || activeFocus)
            return
        const item = Window.activeFocusItem
        if (ViewContext.isInMenu(item))
            return
        if (item === null || ViewContext.contains(item, region))
            forceActiveFocus()
        else
            selection.dismissRegion()
    }
    onActiveFocusChanged: followFocus()
    Connections {
        target: region.Window.window
        function onActiveFocusItemChanged() { region.followFocus() }
    }
    Keys.onEscapePressed: selection.dismissRegion()

    Connections {
        target: region.selection
        function onRegionStarted() { region.forceActiveFocus() }
        function onRegionEnding() {
            if (region.activeFocus)
                region.dismissed()
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        enabled: region.selection.regionShown
        onPressed: (mouse) => {
            if (!Project.isRecording)
                regionMenu.popup()
        }
    }
    Menu {
        id: regionMenu
        objectName: "regionMenu"
        onClosed: if (region.visible) region.forceActiveFocus()
        MenuItem { objectName: "copyRegionItem"; text: "Copy Region"; onTriggered: region.selection.copyRegion() }
        MenuItem { objectName: "cutRegionItem"; text: "Cut Region"; onTriggered: region.selection.cutRegion() }
        MenuSeparator {}
        MenuItem { objectName: "deleteRegionItem"; text: "Delete Region"; onTriggered: region.selection.deleteRegion() }
        MenuItem { objectName: "deleteAndCloseGapItem"; text: "Delete and Close Gap"; onTriggered: region.selection.deleteAndCloseGap() }
    }
}
