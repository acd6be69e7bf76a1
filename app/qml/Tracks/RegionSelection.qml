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
    required property real contentWidth
    required property real contentHeight
    required property TrackListViewModel trackList
    // Where the drag started: seconds and content pixels.
    property real anchorTime: 0
    property real anchorY: 0
    // The region in seconds, so that it keeps its times through zooms.
    property real fromTime: 0
    property real toTime: 0
    property bool frozen: false
    signal dismissed

    x: fromTime * pixelsPerSecond
    width: (toTime - fromTime) * pixelsPerSecond
    visible: false
    color: Qt.rgba(1, 0.867, 0.361, 0.10)

    function begin(time, y) {
        anchorTime = time
        anchorY = y
        frozen = false
        Project.selectionRegionOn = false
        extend(time, y)
        visible = true
        forceActiveFocus()
    }
    function extend(time, y) {
        if (frozen)
            return
        const rect = ViewContext.regionRect(anchorTime, anchorY, time, y, pixelsPerSecond, contentWidth, contentHeight)
        fromTime = rect.x / pixelsPerSecond
        toTime = (rect.x + rect.width) / pixelsPerSecond
        region.y = rect.y
        region.height = rect.height
    }
    // A region without width or tracks covers nothing: it goes rather than staying for the menus.
    function release() {
        if (!visible)
            return
        if (!ViewContext.isUsableRegion(Qt.rect(x, y, width, height))) {
            dismiss()
            return
        }
        frozen = true
        Project.selectionRegionOn = true
    }
    function dismiss() {
        if (!visible)
            return
        visible = false
        frozen = false
        Project.selectionRegionOn = false
        if (activeFocus)
            dismissed()
    }
    // Calls the track list's `method` with the region's rows and times, then lets it go.
    function apply(method) {
        if (Project.isRecording || !frozen)
            return
        const span = ViewContext.regionSpan(Qt.rect(x, y, width, height), pixelsPerSecond)
        dismiss()
        trackList[method](span.firstRow, span.endRow, span.from, span.to)
    }

    function followFocus() {
        if (!visible || activeFocus)
            return
        const item = Window.activeFocusItem
        if (ViewContext.isInMenu(item))
            return
        if (item === null || ViewContext.contains(item, region))
            forceActiveFocus()
        else
            dismiss()
    }
    onActiveFocusChanged: followFocus()
    Connections {
        target: region.Window.window
        function onActiveFocusItemChanged() { region.followFocus() }
    }
    Keys.onEscapePressed: dismiss()

    Connections {
        target: Project
        function onSelectionRegionCopied() { region.apply("copyClipsInRegion") }
        function onSelectionRegionCut() { region.apply("cutClipsInRegion") }
        function onSelectionRegionDeleted() { region.apply("deleteClipsInRegion") }
        function onClipsWillReload() { region.dismiss() }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        enabled: region.frozen
        onPressed: (mouse) => {
            if (!Project.isRecording)
                regionMenu.popup()
        }
    }
    Menu {
        id: regionMenu
        objectName: "regionMenu"
        onClosed: if (region.visible) region.forceActiveFocus()
        MenuItem { objectName: "copyRegionItem"; text: "Copy Region"; onTriggered: region.apply("copyClipsInRegion") }
        MenuItem { objectName: "cutRegionItem"; text: "Cut Region"; onTriggered: region.apply("cutClipsInRegion") }
        MenuSeparator {}
        MenuItem { objectName: "deleteRegionItem"; text: "Delete Region"; onTriggered: region.apply("deleteClipsInRegion") }
    }
}
