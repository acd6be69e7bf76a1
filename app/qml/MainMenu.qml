pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views
import "Controls"

// The menu bar and every command's shortcut. The main window carries out what needs its dialogs
// and windows; the rest goes to the project or, through its message-bus signals, to the timeline.
MenuBar {
    id: bar
    signal importAudio
    signal exportAudio
    signal newProject
    signal saveProject
    signal saveProjectAs
    signal loadProject
    signal loadProjectBy(url file_url)
    signal resetZoomLevel
    signal zoomIn
    signal zoomOut
    signal togglePlayback
    signal toggleRecording
    signal showPreferences
    signal showAbout
    signal showLoudness
    signal showEpisodeDetails
    signal insertSilence
    signal shortenSilences
    signal selectClipsOnTrackFromPlayhead
    signal quit

    readonly property bool recording: Project.isRecording
    readonly property bool regionShown: Project.selection.regionShown
    readonly property bool canCopy: (regionShown || Project.hasSelectedClips) && !recording
    // A selected chapter is deleted too; selecting one deselects every clip.
    readonly property bool canDelete: (regionShown || Project.hasSelectedClips || Project.hasSelectedChapters) && !recording
    property RecentFileListViewModel recentFiles: RecentFileListViewModel { project: Project }

    WideMenu {
        objectName: "fileMenu"
        ofMenuBar: true
        title: "File"
        Action { objectName: "newProjectAction"; text: "New Project"; shortcut: "Ctrl+N"; onTriggered: bar.newProject() }
        Action { objectName: "openAction"; text: "Open…"; shortcut: "Ctrl+O"; onTriggered: bar.loadProject() }
        WideMenu {
            id: recentMenu
            objectName: "openRecentMenu"
            title: "Open Recent"
            Action {
                objectName: "reopenLastProjectAction"
                text: "Reopen Last Project"
                shortcut: "Ctrl+Shift+O"
                enabled: recentEntries.count > 0
                onTriggered: bar.loadProjectBy(ViewContext.urlOfLocalFile(bar.recentFiles.getFirstEntry()))
            }
            MenuSeparator {}
            MenuSeparator {}
            Action {
                objectName: "clearRecentAction"
                text: "Clear"
                enabled: recentEntries.count > 0
                onTriggered: bar.recentFiles.clearAllEntries()
            }
        }
        MenuSeparator {}
        Action { objectName: "saveAction"; text: "Save"; shortcut: "Ctrl+S"; onTriggered: bar.saveProject() }
        Action { objectName: "saveAsAction"; text: "Save As…"; shortcut: "Ctrl+Shift+S"; onTriggered: bar.saveProjectAs() }
        MenuSeparator {}
        Action { objectName: "importAction"; text: "Import…"; shortcut: "Ctrl+I"; enabled: !bar.recording; onTriggered: bar.importAudio() }
        Action { objectName: "exportAction"; text: "Export…"; shortcut: "Ctrl+Shift+E"; enabled: !bar.recording; onTriggered: bar.exportAudio() }
        Action { objectName: "episodeDetailsAction"; text: "Episode Details…"; onTriggered: bar.showEpisodeDetails() }
        MenuSeparator {}
        Action { objectName: "quitAction"; text: "Quit"; shortcut: "Ctrl+Q"; onTriggered: bar.quit() }
    }
    // One entry per recent project, between the two separators, following the list.
    Instantiator {
        id: recentEntries
        model: bar.recentFiles
        delegate: ShortcutMenuItem {
            required property string recent_file
            objectName: "recentFileItem"
            text: recent_file
            onTriggered: bar.loadProjectBy(ViewContext.urlOfLocalFile(recent_file))
        }
        onObjectAdded: (index, object) => recentMenu.insertItem(index + 2, object)
        // The instantiator destroys the entry; the menu only lets go of it.
        onObjectRemoved: (index, object) => {
            for (let i = 0; i < recentMenu.count; ++i) {
                if (recentMenu.itemAt(i) === object) {
                    recentMenu.takeItem(i)
                    return
                }
            }
        }
    }

    WideMenu {
        objectName: "editMenu"
        ofMenuBar: true
        title: "Edit"
        Action { objectName: "undoAction"; text: "Undo"; shortcut: "Ctrl+Z"; enabled: Project.canUndo && !bar.recording; onTriggered: Project.undo() }
        Action { objectName: "redoAction"; text: "Redo"; shortcut: "Ctrl+Shift+Z"; enabled: Project.canRedo && !bar.recording; onTriggered: Project.redo() }
        MenuSeparator {}
        Action {
            objectName: "copyAction"
            text: "Copy"
            shortcut: "Ctrl+C"
            enabled: bar.canCopy
            onTriggered: bar.regionShown ? Project.selection.copyRegion() : Project.copySelectedClips()
        }
        Action {
            objectName: "cutAction"
            text: "Cut"
            shortcut: "Ctrl+X"
            enabled: bar.canCopy
            onTriggered: bar.regionShown ? Project.selection.cutRegion() : Project.cutSelectedClips()
        }
        Action { objectName: "pasteAction"; text: "Paste"; shortcut: "Ctrl+V"; enabled: Project.canPaste && !bar.recording; onTriggered: Project.pasteSelectedClips() }
        Action {
            id: deleteAction
            objectName: "deleteAction"
            text: "Delete"
            shortcut: "Backspace"
            enabled: bar.canDelete
            onTriggered: {
                if (bar.regionShown) {
                    Project.selection.deleteRegion()
                } else {
                    Project.deleteAllSelectedClips()
                    Project.deleteSelectedChapter()
                }
            }
        }
        Action {
            objectName: "deleteAndCloseGapAction"
            text: "Delete and Close Gap"
            shortcut: "Ctrl+Shift+Delete"
            enabled: bar.regionShown && !bar.recording
            onTriggered: Project.selection.deleteAndCloseGap()
        }
        Action { objectName: "insertSilenceAction"; text: "Insert Silence…"; enabled: !bar.recording; onTriggered: bar.insertSilence() }
        MenuSeparator {}
        Action { objectName: "preferencesAction"; text: "Preferences"; shortcut: "Ctrl+,"; onTriggered: bar.showPreferences() }
    }

    WideMenu {
        objectName: "clipsMenu"
        ofMenuBar: true
        title: "Clips"
        Action { objectName: "selectAllAction"; text: "Select All"; shortcut: "Ctrl+A"; enabled: !bar.recording; onTriggered: Project.allClipsSelected() }
        Action { objectName: "selectFromPlayheadAction"; text: "Select All From Playhead"; shortcut: "Ctrl+Shift+A"; enabled: !bar.recording; onTriggered: bar.selectClipsOnTrackFromPlayhead() }
        MenuSeparator {}
        Action { objectName: "splitSelectedAction"; text: "Split Selected at Playhead"; shortcut: "Ctrl+T"; enabled: !bar.recording; onTriggered: Project.selectedClipsCutAtPlayhead(true) }
        Action { objectName: "splitAllAction"; text: "Split All at Playhead"; shortcut: "Ctrl+Shift+T"; enabled: !bar.recording; onTriggered: Project.selectedClipsCutAtPlayhead(false) }
        MenuSeparator {}
        Action { objectName: "shortenSilencesAction"; text: "Shorten Silences…"; enabled: !bar.recording; onTriggered: bar.shortenSilences() }
    }

    WideMenu {
        objectName: "controlMenu"
        ofMenuBar: true
        title: "Control"
        Action { objectName: "playAction"; text: Project.isPlaying ? "Stop" : "Play"; shortcut: "Space"; onTriggered: bar.togglePlayback() }
        Action { objectName: "recordAction"; text: bar.recording ? "Stop Recording" : "Start Recording"; shortcut: "Ctrl+R"; onTriggered: bar.toggleRecording() }
        MenuSeparator {}
        Action { id: seekToStartAction; objectName: "seekToStartAction"; text: "Seek to Start"; shortcut: "Ctrl+Shift+["; enabled: !bar.recording; onTriggered: Project.viewport.seekToStart() }
        Action { id: seekToEndAction; objectName: "seekToEndAction"; text: "Seek to End"; shortcut: "Ctrl+Shift+]"; enabled: !bar.recording; onTriggered: Project.viewport.seekToEnd() }
        MenuSeparator {}
        Action { objectName: "loudnessAction"; text: "Loudness…"; enabled: !bar.recording; onTriggered: bar.showLoudness() }
    }

    WideMenu {
        objectName: "viewMenu"
        ofMenuBar: true
        title: "View"
        Action { objectName: "zoomInAction"; text: "Zoom In"; shortcut: "Ctrl+="; onTriggered: bar.zoomIn() }
        Action { objectName: "zoomOutAction"; text: "Zoom Out"; shortcut: "Ctrl+-"; onTriggered: bar.zoomOut() }
        Action { objectName: "defaultZoomAction"; text: "Default Zoom Level"; shortcut: "Ctrl+0"; onTriggered: bar.resetZoomLevel() }
    }

    WideMenu {
        objectName: "helpMenu"
        ofMenuBar: true
        title: "Help"
        Action { objectName: "aboutAction"; text: "About"; onTriggered: bar.showAbout() }
        MenuSeparator {}
        Action { text: ViewContext.communityPageTitle(0); onTriggered: Project.application.openUrlInBrowser(ViewContext.communityPageUrl(0)) }
        Action { text: ViewContext.communityPageTitle(1); onTriggered: Project.application.openUrlInBrowser(ViewContext.communityPageUrl(1)) }
    }

    // The Delete key deletes wherever Backspace does. X11 reports Shift+[ and Shift+] as braces;
    // synthesised events carry no key code to find the bracket from, so they are taken too.
    Shortcut {
        sequence: "Delete"
        enabled: deleteAction.enabled
        onActivated: deleteAction.trigger()
    }
    Shortcut {
        sequence: "Ctrl+Shift+{"
        enabled: seekToStartAction.enabled
        onActivated: seekToStartAction.trigger()
    }
    Shortcut {
        sequence: "Ctrl+Shift+}"
        enabled: seekToEndAction.enabled
        onActivated: seekToEndAction.trigger()
    }
}
