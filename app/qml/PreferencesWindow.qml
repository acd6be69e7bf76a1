import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "Controls"
import "Fonts"

// The audio devices, where recordings go and the plugin scan. The device lists are fetched
// afresh every time the window shows.
CustomWindow {
    id: window
    title: "Preferences"
    width: 480
    height: 620
    minimumWidth: 480
    maximumWidth: 480
    minimumHeight: 620
    maximumHeight: 620
    color: "#23212b"

    PreferencesViewModel {
        id: preferences
        audioEngine: AudioEngine
    }
    // Autosaves kept aside more than 30 days ago; read afresh when the window shows.
    property var crashCopies: []
    onVisibleChanged: {
        if (visible) {
            preferences.fetchAudioDevices()
            crashCopies = Project.application.oldCrashCopies()
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        GroupBox {
            width: parent.width
            height: 6 * 28 + 5 * 12 + 32
            title: "Audio Devices"
            Column {
                spacing: 12
                Row {
                    spacing: 12
                    DropDownMenu {
                        objectName: "outputDeviceMenu"
                        labelText: "Output Device"
                        labelWidth: 110
                        enabled: !Project.isRecording
                        model: preferences.outputDevices
                        currentIndex: preferences.activeOutputDeviceIndex
                        onActivated: (index) => preferences.selectOutputDeviceAtIndex(index)
                    }
                    DialogButton {
                        objectName: "testSoundButton"
                        width: 50
                        label: "Test"
                        backgroundColor: "#329a53"
                        onMouseUp: preferences.playTestSound()
                    }
                }
                DropDownMenu {
                    objectName: "inputDeviceMenu"
                    labelText: "Input Device"
                    labelWidth: 110
                    enabled: !Project.isRecording
                    model: preferences.inputDevices
                    currentIndex: preferences.activeInputDeviceIndex
                    onActivated: (index) => preferences.selectInputDeviceAtIndex(index)
                }
                PreferenceRow {
                    objectName: "outputChannelsRow"
                    labelText: "Output Channels"
                    valueText: Project.masterOutputChannelCount + " (with latency "
                        + ViewContext.durationText(Project.outputLatencyInSamples, Project.samplesPerSecond) + ")"
                }
                PreferenceRow {
                    objectName: "inputChannelsRow"
                    labelText: "Input Channels"
                    valueText: Project.inputChannelCount + " (with latency "
                        + ViewContext.durationText(Project.inputLatencyInSamples, Project.samplesPerSecond) + ")"
                }
                PreferenceRow {
                    objectName: "sampleRateRow"
                    labelText: "Sample Rate"
                    valueText: Project.samplesPerSecond
                }
                PreferenceRow {
                    objectName: "bufferSizeRow"
                    labelText: "Buffer Size"
                    valueText: Project.bufferSize + " ("
                        + ViewContext.durationText(Project.bufferSize, Project.samplesPerSecond) + ")"
                }
            }
        }

        GroupBox {
            width: parent.width
            height: 2 * 28 + 12 + 32
            title: "Recording"
            Column {
                spacing: 12
                PreferenceRow {
                    objectName: "recordingFormatRow"
                    labelText: "Recording Format"
                    valueText: ViewContext.recordingFormat(Project.samplesPerSecond)
                }
                PreferenceRow {
                    objectName: "recordingDirectoryRow"
                    labelText: "Recordings Directory"
                    valueText: window.visible ? Project.application.getRecordingDirectory() : ""
                    valueElide: Text.ElideMiddle
                    DialogButton {
                        objectName: "revealRecordingsButton"
                        width: 50
                        label: "Open"
                        onMouseUp: Project.application.revealDir(Project.application.getRecordingDirectory())
                    }
                }
            }
        }

        GroupBox {
            width: parent.width
            height: 28 + 32
            title: "Plugins"
            PreferenceRow {
                objectName: "supportedPluginsRow"
                labelText: "Supported Formats"
                valueText: preferences.getSupportedPlugins()
                valueWidth: 170
                DialogButton {
                    objectName: "scanPluginsButton"
                    width: 100
                    label: Project.isPluginScanInProgress ? "Cancel Scan" : "Scan Plugins"
                    onMouseUp: Project.isPluginScanInProgress ? Project.cancelPluginScan() : Project.scanPlugins()
                }
            }
        }

        GroupBox {
            width: parent.width
            height: 4 * 20 + 32
            title: "Crash Copies Older Than 30 Days"
            ListView {
                objectName: "crashCopiesList"
                width: parent.width
                height: 4 * 20
                clip: true
                model: window.crashCopies
                delegate: Text {
                    objectName: "crashCopy"
                    required property var modelData
                    width: ListView.view.width
                    height: 20
                    text: modelData.size + "  " + modelData.path
                    elide: Text.ElideMiddle
                    color: "#acaab3"
                    font.pointSize: Fonts.portableFontPointSize(10)
                }
                Text {
                    visible: window.crashCopies.length === 0
                    text: "None"
                    color: "#6f6c7b"
                    font.pointSize: Fonts.portableFontPointSize(10)
                }
            }
        }
    }
}
