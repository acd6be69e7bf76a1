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

    property bool closeWithoutCheck: false
    // What to do once the unsaved-changes question is answered.
    property var pendingAction: null
    // What to do once the save dialog is answered: called with whether the project was saved.
    property var pendingSaveHandler: null
    // What to do once replacing an existing file is confirmed.
    property var pendingReplaceAction: null

    // The export window's choices, kept for the export file dialog's answer.
    property string exportFormat: "MP3"
    property int exportSampleRate: 44100
    property int exportChannelCount: 1

    menuBar: MainMenu {
        objectName: "mainMenu"
        onNewProject: mainWindow.guardUnsavedChanges(() => Project.resetProject())
        onLoadProject: openDialog.open()
        onLoadProjectBy: (file_url) => mainWindow.guardUnsavedChanges(() => mainWindow.openProject(file_url))
        onSaveProject: mainWindow.saveProject(() => {})
        onSaveProjectAs: mainWindow.askWhereToSave(() => {})
        onImportAudio: importDialog.open()
        onExportAudio: mainWindow.makeKeyAndOrderFront(exportWindow)
        onZoomIn: Project.viewport.zoomAroundPlayhead(0.5)
        onZoomOut: Project.viewport.zoomAroundPlayhead(-0.5)
        onResetZoomLevel: Project.viewport.resetZoom()
        onTogglePlayback: Project.togglePlayback()
        onToggleRecording: Project.toggleRecording()
        onShowPreferences: mainWindow.makeKeyAndOrderFront(preferencesWindow)
        onShowAbout: mainWindow.makeKeyAndOrderFront(aboutWindow)
        onSelectClipsOnTrackFromPlayhead: tracksArea.trackList.selectClips(0, tracksArea.trackList.numberOfTracks - 1,
            Project.playheadPositionInSeconds, -1, SelectionStyle.Mono)
        onQuit: mainWindow.close()
    }

    Component.onCompleted: {
        console.info("main window shown")
        Project.startCheckingVersionProcess()
        if (!Project.isPluginScanInProgress)
            Project.scanPlugins()
    }

    onClosing: (close) => {
        if (closeWithoutCheck)
            return
        if (Project.hasUnsavedChanges()) {
            close.accepted = false
            guardUnsavedChanges(() => {
                Project.unloadAllPlugins()
                closeWithoutCheck = true
                mainWindow.close()
            })
        } else {
            Project.unloadAllPlugins()
        }
    }

    function guardUnsavedChanges(action) {
        if (!Project.hasUnsavedChanges()) {
            action()
            return
        }
        if (pendingAction !== null)
            console.error("resetting the completion handler may result in something unexpected")
        pendingAction = action
        unsavedChangesDialog.open()
    }

    // Saves to the project's own file, or asks for one; `onSaved` runs only when it was written.
    function saveProject(onSaved) {
        if (String(Project.projectLoadPath) === "")
            askWhereToSave(onSaved)
        else if (Project.saveProjectTo(Project.projectLoadPath, false))
            onSaved()
    }

    function askWhereToSave(onSaved) {
        pendingSaveHandler = onSaved
        saveDialog.open()
    }

    function openProject(file_url) {
        const result = Project.loadProjectFrom(file_url)
        if (result === ProjectFileIOState.Success) {
            console.info("project opened: " + file_url)
            return
        }
        let reason = ""
        if (result === ProjectFileIOState.FileCorrupted)
            reason = "\nThis project may be corrupted."
        else if (result === ProjectFileIOState.AppOutdated)
            reason = "\nThis project requires a newer version of Halvory."
        showAlert("Failed to Open Project", "Failed to open project at \"" + file_url + "\"." + reason)
    }

    // Shows the effect catalogue; `handler` receives the chosen plugin id.
    function selectEffect(title, handler) {
        effectsWindow.choose(title, handler)
    }

    // Qt's own save dialog does not ask before replacing a file; `action` runs once it may.
    function confirmReplacing(file_url, action) {
        if (!ViewContext.fileExists(file_url)) {
            action()
            return
        }
        pendingReplaceAction = action
        replaceDialog.message = "\"" + ViewContext.getFileNameWithExtension(file_url.toString())
            + "\" already exists.\nDo you want to replace it?"
        replaceDialog.open()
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
        alertDialog.title = title
        alertDialog.message = message
        alertDialog.open()
    }

    Connections {
        target: Project
        function onReceivedFileOpenEvent(project_file_path) {
            mainWindow.guardUnsavedChanges(() => mainWindow.openProject(project_file_path))
        }
        function onErrorMessageOccurred(title, message) {
            mainWindow.showAlert(title, message)
        }
        function onLatestAppVersionPrompt(new_version, current_version) {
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
        onDropAccepted: (file_url) => mainWindow.guardUnsavedChanges(() => mainWindow.openProject(file_url))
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
        onConfirmed: {
            const action = mainWindow.pendingAction
            mainWindow.pendingAction = null
            // A failed save keeps the window and the project as they are; its alert says why.
            mainWindow.saveProject(action)
        }
        onCancelled: {
            const action = mainWindow.pendingAction
            mainWindow.pendingAction = null
            Project.cleanupAutoSave()
            action()
        }
        onAborted: mainWindow.pendingAction = null
    }
    ModalDialog {
        id: replaceDialog
        objectName: "replaceDialog"
        x: (mainWindow.width - width) / 2
        y: 228
        title: "Replace File?"
        confirmText: "Replace"
        abortText: "Cancel"
        onConfirmed: {
            const action = mainWindow.pendingReplaceAction
            mainWindow.pendingReplaceAction = null
            action()
        }
        onAborted: mainWindow.pendingReplaceAction = null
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
            Project.openUrlInBrowser(ViewContext.releaseNotesUrl())
            Project.ignoreLatestAppVersion()
        }
        onAborted: Project.ignoreLatestAppVersion()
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
        onAccepted: {
            const handler = mainWindow.pendingSaveHandler
            mainWindow.pendingSaveHandler = null
            const file = selectedFile
            mainWindow.confirmReplacing(file, () => {
                if (Project.saveProjectTo(file, true) && handler)
                    handler()
            })
        }
        onRejected: mainWindow.pendingSaveHandler = null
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
        onAccepted: {
            const file = selectedFile
            mainWindow.confirmReplacing(file, () => Project.exportAudioFile(file, mainWindow.exportFormat,
                mainWindow.exportSampleRate, mainWindow.exportChannelCount))
        }
    }
    FileChooser {
        id: openDialog
        objectName: "openDialog"
        title: "Open Project"
        acceptLabel: "Open"
        nameFilters: ["*.halvory"]
        folderKind: "projects"
        onAccepted: mainWindow.guardUnsavedChanges(() => mainWindow.openProject(selectedFile))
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
}
