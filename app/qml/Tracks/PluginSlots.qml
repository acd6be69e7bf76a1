pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import "../Controls"
import "../Fonts"

// The four effect slots of a track or of the master: bypass, choose, drag to swap, editor and
// remove. Commands go to the project with the owner's row as it is at the time of the command.
Item {
    id: strip
    // The slots' lists: a TrackViewModel, or the Project for the master.
    required property var slotOwner
    // The owner's track id; -1 for the master.
    required property int trackId
    required property string trackName
    // Tells a track's current row; the master needs none.
    property TrackListViewModel trackList: null
    implicitHeight: 4 * 18 + 3 * 2

    readonly property string dragKey: "halvory/effect-slot"

    // The row of `track_id` now, -1 for the master, or null when the track is gone.
    function rowOf(track_id, track_list) {
        if (track_id === Project.getMasterTrackId())
            return Project.getMasterTrackIndex()
        const row = track_list ? track_list.indexOfTrack(track_id) : -1
        return row < 0 ? null : row
    }

    function chooseEffect(slot) {
        // The window may answer after this strip is gone: the handler keeps only plain values
        // and resolves the track when the choice is made.
        const track_id = strip.trackId
        const track_list = strip.trackList
        const project = Project
        const master_id = project.getMasterTrackId()
        const master_index = project.getMasterTrackIndex()
        ApplicationWindow.window.selectEffect("Select FX" + (slot + 1) + " for " + strip.trackName, (plugin_id) => {
            if (track_id === master_id) {
                project.loadPlugin(plugin_id, master_index, slot)
                return
            }
            const row = track_list ? track_list.indexOfTrack(track_id) : -1
            if (row >= 0)
                project.loadPlugin(plugin_id, row, slot)
        })
    }

    // Follows the pointer while a mounted slot is dragged; drawn above the whole window.
    Rectangle {
        id: dragProxy
        objectName: "effectDragProxy"
        property int sourceTrackId: -1
        property var sourceTrackList: null
        property int sourceSlot: -1
        property alias label: dragLabel.text
        parent: {
            if (ApplicationWindow.window)
                return ApplicationWindow.window.contentItem
            return strip
        }
        visible: Drag.active
        z: 1000
        width: 160
        height: 18
        radius: 3
        color: "#33303f"
        border.color: "#54cd7a"
        Drag.keys: [strip.dragKey]
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        Text {
            id: dragLabel
            anchors.fill: parent
            anchors.leftMargin: 6
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: "#e5e4eb"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(10)
        }
    }

    Column {
        anchors.fill: parent
        spacing: 2
        Repeater {
            model: 4
            Row {
                id: slotRow
                objectName: "effectSlot"
                required property int index
                readonly property string pluginName: strip.slotOwner?.fxSlotNameList[index] ?? ""
                readonly property bool loaded: strip.slotOwner?.fxSlotReadyList[index] ?? false
                readonly property bool mounted: loaded || pluginName !== ""
                readonly property bool bypassed: strip.slotOwner?.fxSlotBypassList[index] ?? false
                readonly property bool editorOpen: strip.slotOwner?.fxSlotEditorStateList[index] ?? false
                width: strip.width
                height: 18
                spacing: 2

                LightButton {
                    id: bypassButton
                    objectName: "bypassButton"
                    width: 30
                    height: 18
                    text: "FX" + (slotRow.index + 1)
                    highlightColor: "#54cd7a"
                    highlighted: slotRow.loaded && !slotRow.bypassed
                    onClicked: {
                        const row = strip.rowOf(strip.trackId, strip.trackList)
                        if (slotRow.mounted && row !== null)
                            Project.bypassPlugin(row, slotRow.index, !slotRow.bypassed)
                    }
                    BorderedToolTip {
                        visible: bypassButton.hovered && slotRow.mounted
                        text: slotRow.bypassed ? "Enable Effect" : "Bypass Effect"
                    }
                }
                Rectangle {
                    id: slotButton
                    objectName: "slotButton"
                    readonly property int slot: slotRow.index
                    readonly property int ownerTrackId: strip.trackId
                    readonly property string text: !slotRow.mounted ? "Empty" : slotRow.loaded ? slotRow.pluginName : "(Missing) " + slotRow.pluginName
                    width: slotRow.width - 30 - slotRow.spacing - (slotRow.mounted ? 2 * (18 + slotRow.spacing) : 0)
                    height: 18
                    radius: 4
                    color: drop.containsDrag ? "#312f3d" : slotArea.containsMouse ? "#2b2935" : "#18171c"
                    border.color: drop.containsDrag ? "#54cd7a" : Qt.rgba(1, 1, 1, 0.08)
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 6
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: slotButton.text
                        color: slotRow.mounted ? "#e5e4eb" : "#acaab3"
                        opacity: slotRow.mounted ? 0.8 : 0.5
                        font.family: Fonts.roboto
                        font.pointSize: Fonts.portableFontPointSize(10)
                    }
                    MouseArea {
                        id: slotArea
                        property point pressPoint
                        property bool dragging: false
                        anchors.fill: parent
                        hoverEnabled: true
                        onPressed: (mouse) => {
                            pressPoint = Qt.point(mouse.x, mouse.y)
                            dragging = false
                        }
                        onPositionChanged: (mouse) => {
                            if (!pressed || !slotRow.mounted)
                                return
                            if (!dragging && Math.max(Math.abs(mouse.x - pressPoint.x), Math.abs(mouse.y - pressPoint.y)) < 3)
                                return
                            const p = mapToItem(dragProxy.parent, mouse.x, mouse.y)
                            dragProxy.x = p.x - dragProxy.width / 2
                            dragProxy.y = p.y - dragProxy.height / 2
                            if (!dragging) {
                                dragging = true
                                dragProxy.sourceTrackId = strip.trackId
                                dragProxy.sourceTrackList = strip.trackList
                                dragProxy.sourceSlot = slotRow.index
                                dragProxy.label = slotButton.text
                                dragProxy.Drag.active = true
                            }
                        }
                        onReleased: {
                            if (dragging) {
                                dragging = false
                                dragProxy.Drag.drop()
                                dragProxy.Drag.active = false
                            } else if (containsMouse) {
                                strip.chooseEffect(slotRow.index)
                            }
                        }
                        onCanceled: {
                            dragging = false
                            dragProxy.Drag.active = false
                        }
                    }
                    DropArea {
                        id: drop
                        anchors.fill: parent
                        keys: [strip.dragKey]
                        onDropped: (event) => {
                            const source = event.source
                            if (source.sourceTrackId === strip.trackId && source.sourceSlot === slotRow.index)
                                return
                            const from = strip.rowOf(source.sourceTrackId, source.sourceTrackList)
                            const to = strip.rowOf(strip.trackId, strip.trackList)
                            if (from === null || to === null)
                                return
                            Project.swapPlugins(from, source.sourceSlot, to, slotRow.index)
                            event.accept(Qt.MoveAction)
                        }
                    }
                }
                LightButton {
                    id: editorButton
                    objectName: "editorButton"
                    visible: slotRow.mounted
                    width: 18
                    height: 18
                    text: "E"
                    highlightColor: "#54cd7a"
                    highlighted: slotRow.editorOpen
                    onClicked: {
                        const row = strip.rowOf(strip.trackId, strip.trackList)
                        if (row === null)
                            return
                        if (slotRow.editorOpen)
                            Project.hidePluginEditor(row, slotRow.index)
                        else
                            Project.showPluginEditor(row, slotRow.index)
                    }
                    BorderedToolTip {
                        visible: editorButton.hovered
                        text: slotRow.editorOpen ? "Hide Effect Editor" : "Show Effect Editor"
                    }
                }
                LightButton {
                    id: removeButton
                    objectName: "removeButton"
                    visible: slotRow.mounted
                    width: 18
                    height: 18
                    text: "⨯"
                    highlightColor: "#ff6e6e"
                    onClicked: {
                        const row = strip.rowOf(strip.trackId, strip.trackList)
                        if (row !== null)
                            Project.unloadPlugin(row, slotRow.index)
                    }
                    BorderedToolTip {
                        visible: removeButton.hovered
                        text: "Remove Effect"
                    }
                }
            }
        }
    }
}
