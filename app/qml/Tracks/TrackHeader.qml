import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import "../Controls"
import "../Fonts"

// A track's name, effect slots, input and output meters and its SOLO, MUTE and ARM switches.
Rectangle {
    id: header
    objectName: "trackHeader"
    required property var track
    required property int index
    required property TrackListViewModel trackList
    readonly property bool isLast: index === trackList.numberOfTracks - 1
    readonly property bool isFull: trackList.numberOfTracks >= trackList.getTrackCountMax()
    property bool renaming: false
    height: 150
    color: track.isSelected ? "#312f3d" : "#23212b"

    function startRenaming() {
        renaming = true
        nameField.forceActiveFocus()
        nameField.selectAll()
    }

    // Sends a changed, non-blank name; anything else shows the track's name again.
    function finishRenaming(keep) {
        if (!renaming)
            return
        renaming = false
        const name = nameField.text.trim()
        if (keep && name !== "" && name !== track.name)
            trackList.changeTrackName(track.trackId, name)
        nameField.text = Qt.binding(() => header.track.name)
        nameField.focus = false
    }

    function selectClips(from_sec) {
        trackList.selectClips(index, index, from_sec, -1, SelectionStyle.Mono)
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onDoubleClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                header.startRenaming()
        }
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton && !Project.isRecording)
                controlsMenu.popup(mouse.x, mouse.y)
        }
    }

    Item {
        x: 10
        y: 16
        width: 182
        height: nameField.implicitHeight + 4
        DecoratedBorders { visible: header.renaming }
        TextInput {
            id: nameField
            objectName: "trackNameField"
            anchors.fill: parent
            anchors.leftMargin: header.renaming ? 3 : 0
            verticalAlignment: TextInput.AlignVCenter
            enabled: header.renaming
            clip: true
            selectByMouse: true
            text: header.track.name
            color: "#e5e4eb"
            selectionColor: "#54cd7a"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(14)
            onEditingFinished: header.finishRenaming(true)
            onActiveFocusChanged: if (!activeFocus) header.finishRenaming(true)
            Keys.onEscapePressed: header.finishRenaming(false)
        }
    }

    PluginSlots {
        objectName: "trackPluginSlots"
        x: 10
        y: 48
        width: 182
        slotOwner: header.track
        trackId: header.track.trackId
        trackName: header.track.name
        trackList: header.trackList
    }

    TrackLevelMeter {
        objectName: "inputMeter"
        readonly property bool live: header.track.isArmedForRecording && (Project.isRecording || !Project.isPlaying)
        x: 203
        y: 12
        height: 126
        text: "IN"
        channelCount: Project.inputChannelCount
        leftAvg: live ? Project.inputLevelLeftAvg : 0
        leftPeak: live ? Project.inputLevelLeftPeak : 0
        rightAvg: live ? Project.inputLevelRightAvg : 0
        rightPeak: live ? Project.inputLevelRightPeak : 0
        gain: header.track.inputGain
        onGainUpdated: (new_gain) => header.track.setInputGain(new_gain)
    }

    Column {
        x: 253
        width: 46
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        LightButton {
            id: soloButton
            objectName: "soloButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 38
            height: 24
            text: "SOLO"
            highlightColor: "#50c7e7"
            highlighted: header.track.isSolo
            onClicked: header.trackList.toggleSoloForTrack(header.track.trackId)
            BorderedToolTip {
                visible: soloButton.hovered
                text: (header.track.isSolo ? "Unsolo Track" : "Solo Track") + "\nIf any tracks are solo, then all non-solo tracks will be silent during playback."
            }
        }
        LightButton {
            id: muteButton
            objectName: "muteButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 38
            height: 24
            text: "MUTE"
            highlightColor: "#ffdd5c"
            highlighted: header.track.isMute
            onClicked: header.trackList.toggleMuteForTrack(header.track.trackId)
            BorderedToolTip {
                visible: muteButton.hovered
                text: (header.track.isMute ? "Unmute Track" : "Mute Track") + "\nA muted track will be silent during playback."
            }
        }
        LorruButton {
            objectName: "armButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 38
            height: 22
            active: header.track.isArmedForRecording
            backgroundColor: header.track.isArmedForRecording ? "#e85858" : "#33303f"
            toolTipText: "Arm Track for Recording\nWhen armed, all new recordings are added to this track."
            onMouseUp: {
                header.trackList.armTrackForRecording(header.track.trackId)
                header.trackList.selectTrack(header.track.trackId)
            }
            Text {
                anchors.centerIn: parent
                text: "ARM"
                color: "#e5e4eb"
                opacity: 0.8
                font.family: Fonts.roboto
                font.pointSize: Fonts.portableFontPointSize(10)
            }
        }
    }

    TrackLevelMeter {
        objectName: "outputMeter"
        x: 303
        y: 12
        height: 126
        text: "OUT"
        channelCount: header.track.outputChannelCount
        leftAvg: header.track.outputLevelLeftAvg
        leftPeak: header.track.outputLevelLeftPeak
        rightAvg: header.track.outputLevelRightAvg
        rightPeak: header.track.outputLevelRightPeak
        gain: header.track.outputGain
        onGainUpdated: (new_gain) => header.track.setOutputGain(new_gain)
    }

    // Pressing anywhere selects the track; the press still reaches the control under it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: (mouse) => {
            header.trackList.selectTrack(header.track.trackId)
            mouse.accepted = false
        }
    }

    Rectangle {
        y: parent.height - 1
        width: parent.width
        height: 1
        color: header.isLast ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.48)
    }

    Menu {
        id: controlsMenu
        objectName: "trackControlsMenu"
        // The closing menu hands the keyboard back; renaming starts after it.
        property bool renameWhenClosed: false
        onClosed: {
            if (renameWhenClosed) {
                renameWhenClosed = false
                header.startRenaming()
            }
        }
        MenuItem {
            objectName: "selectAllClipsItem"
            text: "Select All Clips"
            onTriggered: header.selectClips(0)
        }
        MenuItem {
            objectName: "selectClipsFromPlayheadItem"
            text: "Select Clips From Playhead"
            onTriggered: header.selectClips(Project.playheadPositionInSeconds)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "renameTrackItem"
            text: "Rename Track"
            onTriggered: controlsMenu.renameWhenClosed = true
        }
        MenuSeparator {}
        MenuItem {
            objectName: "moveTrackUpItem"
            text: "Move Track Up"
            visible: header.index > 0
            height: visible ? implicitHeight : 0
            onTriggered: header.trackList.swapTracks(header.index, header.index - 1)
        }
        MenuItem {
            objectName: "moveTrackDownItem"
            text: "Move Track Down"
            visible: !header.isLast
            height: visible ? implicitHeight : 0
            onTriggered: header.trackList.swapTracks(header.index, header.index + 1)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "insertTrackAboveItem"
            text: "Insert Track Above"
            enabled: !header.isFull
            onTriggered: header.trackList.addTrack(header.index)
        }
        MenuItem {
            objectName: "insertTrackBelowItem"
            text: "Insert Track Below"
            enabled: !header.isFull
            onTriggered: header.trackList.addTrack(header.index + 1)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "deleteTrackItem"
            text: "Delete Track"
            onTriggered: header.trackList.deleteTrack(header.index)
        }
    }
}
