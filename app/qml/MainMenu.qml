import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels

// The menu bar; the main window carries out what needs its dialogs.
MenuBar {
    id: menu
    signal importAudio
    signal newProject
    signal saveProject
    signal saveProjectAs
    signal loadProject
    signal quit

    Menu {
        title: "File"
        Action { text: "New Project"; shortcut: "Ctrl+N"; onTriggered: menu.newProject() }
        Action { text: "Open…"; shortcut: "Ctrl+O"; onTriggered: menu.loadProject() }
        MenuSeparator {}
        Action { text: "Save"; shortcut: "Ctrl+S"; onTriggered: menu.saveProject() }
        Action { text: "Save As…"; shortcut: "Ctrl+Shift+S"; onTriggered: menu.saveProjectAs() }
        MenuSeparator {}
        Action { text: "Import…"; shortcut: "Ctrl+I"; enabled: !Project.isRecording; onTriggered: menu.importAudio() }
        MenuSeparator {}
        Action { text: "Quit"; shortcut: "Ctrl+Q"; onTriggered: menu.quit() }
    }
    Menu {
        title: "Edit"
        Action { text: "Undo"; shortcut: "Ctrl+Z"; enabled: Project.canUndo && !Project.isRecording; onTriggered: Project.undo() }
        Action { text: "Redo"; shortcut: "Ctrl+Shift+Z"; enabled: Project.canRedo && !Project.isRecording; onTriggered: Project.redo() }
    }
}
