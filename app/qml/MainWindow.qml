import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views
import "Controls"
import "Header"
import "Footer"
import "Tracks"

// The main window: header, the timeline between, footer; the file dialogs and the questions
// that guard unsaved work.
ApplicationWindow {
    id: mainWindow
    width: 1280
    height: 800
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    color: "#23212b"
    title: String(Project.projectLoadPath) === "" ? "Halvory" : ViewContext.getFileName(Project.projectLoadPath)

    // The export window's choices, kept for the export file dialog's answer.
    property string exportFormat: "MP3"
    property int exportSampleRate: 44100
    property int exportChannelCount: 1

    menuBar: MainMenu {
        objectName: "mainMenu"
        onNewProject: files.newProject()
        onLoadProject: openDialog.open()
        onLoadProjectBy: (file_url) => files.openProject(file_url)
        onSaveProject: files.save()
        onSaveProjectAs: files.saveAs()
        onImportAudio: importDialog.open()
        onExportAudio: mainWindow.makeKeyAndOrderFront(exportWindow)
        onZoomIn: Project.viewport.zoomAroundPlayhead(0.5)
        onZoomOut: Project.viewport.zoomAroundPlayhead(-0.5)
        onResetZoomLevel: Project.viewport.resetZoom()
        onTogglePlayback: Project.togglePlayback()
        onToggleRecording: Project.toggleRecording()
        onShowPreferences: mainWindow.makeKeyAndOrderFront(preferencesWindow)
        onShowAbout: mainWindow.makeKeyAndOrderFront(aboutWindow)
        onShowLoudness: mainWindow.makeKeyAndOrderFront(loudnessWindow)
        onShowEpisodeDetails: mainWindow.makeKeyAndOrderFront(episodeDetailsWindow)
        onInsertSilence: mainWindow.makeKeyAndOrderFront(insertSilenceWindow)
        onShortenSilences: mainWindow.makeKeyAndOrderFront(shortenSilencesWindow)
        onSelectClipsOnTrackFromPlayhead: tracksArea.trackList.selectClips(0, tracksArea.trackList.numberOfTracks - 1,
            Project.playheadPositionInSeconds, -1, SelectionStyle.Mono)
        onQuit: mainWindow.close()
    }

    Component.onCompleted: {
        console.info("main window shown")
        Project.application.startCheckingVersionProcess()
        if (!Project.isPluginScanInProgress)
            Project.scanPlugins()
    }

    onClosing: (close) => { close.accepted = files.closeRequested() }

    ProjectFileFlow {
        id: files
        project: Project
        onUnsavedChangesQuestion: unsavedChangesDialog.open()
        onSaveLocationQuestion: saveDialog.open()
        onReplaceQuestion: (message) => {
            replaceDialog.message = message
            replaceDialog.open()
        }
        onRecoverQuestion: (message) => {
            recoverDialog.message = message
            recoverDialog.open()
        }
        onAlert: (title, message) => mainWindow.showAlert(title, message)
        onCloseAllowed: mainWindow.close()
    }

    // Shows the effect catalogue; `handler` receives the chosen plugin id.
    function selectEffect(title, handler) {
        effectsWindow.choose(title, handler)
    }

    function makeKeyAndOrderFront(window) {
        window.show()
        window.raise()
        window.requestActivate()
    }

    function askWhereToExport(format, sampleRate, channelCount) {
        exportWindow.close()
        if (format === "MP3") {
            exportDialog.defaultSuffix = "mp3"
            exportDialog.nameFilters = ["*.mp3"]
        } else if (format === "WAV") {
            exportDialog.defaultSuffix = "wav"
            exportDialog.nameFilters = ["*.wav"]
        } else {
            console.error("unsupported format: " + format)
            return
        }
        exportFormat = format
        exportSampleRate = sampleRate
        exportChannelCount = channelCount
        exportDialog.open()
    }

    function showAlert(title, message) {
        // Logged so that a session driven from outside can tell an alert from the screen.
        console.info("alert shown: " + title + ": " + message)
        alertDialog.title = title
        alertDialog.message = message
        alertDialog.open()
    }

    Connections {
        target: Project
        function onReceivedFileOpenEvent(project_file_path) {
            files.openProject(project_file_path)
        }
        function onStartedWith(project_file_path) {
            files.startWith(project_file_path)
        }
        function onErrorMessageOccurred(title, message) {
            mainWindow.showAlert(title, message)
        }
    }
    Connections {
        target: Project.application
        function onNewVersionAvailable(new_version, current_version) {
            versionDialog.message = "Halvory " + new_version + " is available (you have version "
                + current_version + "), would you like to upgrade?"
            versionDialog.open()
        }
    }

    HeaderArea {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
    }
    TracksArea {
        id: tracksArea
        objectName: "tracksArea"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
    }
    FooterArea {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }

    DropZone {
        id: projectDropZone
        anchors.fill: parent
        anchors.margins: 1
        extensions: ["halvory"]
        onDropAccepted: (file_url) => files.openProject(file_url)
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.color: "#54cd7a"
            visible: projectDropZone.hovering
        }
    }

    EffectsWindow {
        id: effectsWindow
        transientParent: mainWindow
    }

    ModalDialog {
        id: unsavedChangesDialog
        objectName: "unsavedChangesDialog"
        x: (mainWindow.width - width) / 2
        y: 228
        title: "Unsaved Changes"
        message: "There are unsaved changes in this project.\nWould you like to save before continue?"
        confirmText: "Save"
        cancelText: "Continue without Saving"
        abortText: "Cancel"
        onConfirmed: files.saveChanges()
        onCancelled: files.discardChanges()
        onAborted: files.keepChanges()
    }
    ModalDialog {
        id: recoverDialog
        objectName: "recoverDialog"
        x: (mainWindow.width - width) / 2
        y: 228
        title: "Recover Unsaved Changes?"
        confirmText: "Recover"
        cancelText: "Open Saved Version"
        onConfirmed: files.recoverChosen()
        onCancelled: files.savedVersionChosen()
    }
    ModalDialog {
        id: replaceDialog
        objectName: "replaceDialog"
        x: (mainWindow.width - width) / 2
        y: 228
        title: "Replace File?"
        confirmText: "Replace"
        abortText: "Cancel"
        onConfirmed: files.replaceConfirmed()
        onAborted: files.replaceDeclined()
    }
    ModalDialog {
        id: alertDialog
        objectName: "alertDialog"
        x: (mainWindow.width - width) / 2
        y: 228
        confirmText: "OK"
    }
    ModalDialog {
        id: versionDialog
        x: (mainWindow.width - width) / 2
        y: 228
        title: "A New Version is Available"
        confirmText: "Upgrade"
        abortText: "Ignore"
        onConfirmed: {
            Project.application.openUrlInBrowser(ViewContext.releaseNotesUrl())
            Project.application.ignoreLatestAppVersion()
        }
        onAborted: Project.application.ignoreLatestAppVersion()
    }

    FileChooser {
        id: saveDialog
        objectName: "saveDialog"
        title: "Save Project"
        fileMode: FileChooser.SaveFile
        acceptLabel: "Save"
        defaultSuffix: "halvory"
        nameFilters: ["*.halvory"]
        folderKind: "projects"
        selectedFile: "Untitled Project.halvory"
        onAccepted: files.saveLocationChosen(selectedFile)
        onRejected: files.saveLocationCancelled()
    }
    FileChooser {
        id: exportDialog
        objectName: "exportDialog"
        title: "Export"
        fileMode: FileChooser.SaveFile
        acceptLabel: "Export"
        defaultSuffix: "mp3"
        nameFilters: ["*.mp3"]
        folderKind: "exports"
        selectedFile: "Untitled Export"
        onAccepted: files.exportTo(selectedFile, mainWindow.exportFormat, mainWindow.exportSampleRate,
            mainWindow.exportChannelCount)
    }
    FileChooser {
        id: openDialog
        objectName: "openDialog"
        title: "Open Project"
        acceptLabel: "Open"
        nameFilters: ["*.halvory"]
        folderKind: "projects"
        onAccepted: files.openProject(selectedFile)
    }
    FileChooser {
        id: importDialog
        objectName: "importDialog"
        title: "Import Audio"
        acceptLabel: "Import"
        nameFilters: ["*.wav *.mp3"]
        folderKind: "audio"
        onAccepted: Project.importAudioFile(selectedFile, -1, -1)
    }

    ExportWindow {
        id: exportWindow
        objectName: "exportWindow"
        onStartExport: (format, sampleRate, channelCount) => mainWindow.askWhereToExport(format, sampleRate, channelCount)
    }
    PreferencesWindow {
        id: preferencesWindow
        objectName: "preferencesWindow"
    }
    AboutWindow {
        id: aboutWindow
        objectName: "aboutWindow"
    }
    LoudnessWindow {
        id: loudnessWindow
        objectName: "loudnessWindow"
    }
    EpisodeDetailsWindow {
        id: episodeDetailsWindow
        objectName: "episodeDetailsWindow"
    }
    InsertSilenceWindow {
        id: insertSilenceWindow
        objectName: "insertSilenceWindow"
    }
    ShortenSilencesWindow {
        id: shortenSilencesWindow
        objectName: "shortenSilencesWindow"
    }
    MissingAudioWindow {
        id: missingAudioWindow
        objectName: "missingAudioWindow"
    }
    Connections {
        target: Project.missingAudio
        function onFound() {
            mainWindow.makeKeyAndOrderFront(missingAudioWindow)
        }
        function onNothingFound(message) {
            mainWindow.showAlert("No Missing Files Found", message)
        }
    }
}
