pragma ComponentBehavior: Bound

import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "Controls"
import "Fonts"

// The project's missing audio files, each with the clips that use it: locate one (the others
// found by name beside it follow), search a folder for them, or keep them missing, silent.
CustomWindow {
    id: window
    title: "Missing Audio Files"
    width: 600
    height: 380
    minimumWidth: 480
    minimumHeight: 240

    // The missing file the file chooser is locating.
    property string locating: ""

    function locate(path) {
        locating = path
        locateDialog.open()
    }

    Connections {
        target: Project.missingAudio
        function onFilesChanged() {
            if (Project.missingAudio.files.length === 0)
                window.close()
        }
    }

    ListView {
        id: list
        objectName: "missingFilesList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: 12
        clip: true
        spacing: 8
        model: Project.missingAudio.files
        delegate: Rectangle {
            id: entry
            objectName: "missingFile"
            required property var modelData
            width: ListView.view.width
            height: 64
            color: "#312f3d"
            Column {
                anchors.left: parent.left
                anchors.right: locateButton.left
                anchors.margins: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    width: parent.width
                    text: entry.modelData.name
                    elide: Text.ElideRight
                    color: "#e5e4eb"
                    font.family: Fonts.robotoBold
                    font.bold: true
                    font.pointSize: Fonts.portableFontPointSize(12)
                }
                Text {
                    width: parent.width
                    text: entry.modelData.path
                    elide: Text.ElideMiddle
                    color: "#acaab3"
                    font.pointSize: Fonts.portableFontPointSize(10)
                }
                Text {
                    width: parent.width
                    text: "Used by: " + entry.modelData.clips
                    elide: Text.ElideRight
                    color: "#acaab3"
                    font.pointSize: Fonts.portableFontPointSize(10)
                }
            }
            DialogButton {
                id: locateButton
                objectName: "locateButton"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                label: "Locate…"
                onMouseUp: window.locate(entry.modelData.path)
            }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 12
        DialogButton {
            objectName: "searchFolderButton"
            label: "Search in Folder…"
            onMouseUp: folderDialog.open()
        }
        DialogButton {
            objectName: "keepMissingButton"
            label: "Keep Missing"
            backgroundColor: "#329a53"
            onMouseUp: window.close()
        }
    }

    FileChooser {
        id: locateDialog
        objectName: "locateDialog"
        title: "Locate Audio File"
        acceptLabel: "Locate"
        nameFilters: ["*.wav *.mp3"]
        folderKind: "audio"
        onAccepted: Project.missingAudio.locate(window.locating, selectedFile)
    }
    FileChooser {
        id: folderDialog
        objectName: "searchFolderDialog"
        title: "Search in Folder"
        fileMode: FileChooser.OpenFolder
        acceptLabel: "Search"
        folderKind: "audio"
        onAccepted: Project.missingAudio.searchFolder(selectedFile)
    }
}
