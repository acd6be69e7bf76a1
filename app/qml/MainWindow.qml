import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import Vexal.Views

// The main window. Its title names the open project; a project the desktop asks to open, or
// the one named when Halvory started, is opened here.
ApplicationWindow {
    id: mainWindow
    width: 1280
    height: 800
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    color: "#1f1e23"
    title: Project.projectLoadPath.toString() === "" ? "Halvory" : ViewContext.getFileName(Project.projectLoadPath)

    Component.onCompleted: {
        console.info("main window shown")
        Project.startCheckingVersionProcess()
        if (!Project.isPluginScanInProgress)
            Project.scanPlugins()
    }

    onClosing: Project.unloadAllPlugins()

    Connections {
        target: Project
        function onReceivedFileOpenEvent(project_file_path) {
            if (Project.loadProjectFrom(project_file_path) === ProjectFileIOState.Success)
                console.info("project opened: " + project_file_path)
        }
        function onErrorMessageOccurred(title, message) {
            alert.title = title
            alert.text = message
            alert.open()
        }
    }

    Label {
        anchors.centerIn: parent
        color: "#ffffff"
        opacity: 0.4
        text: Project.projectLoadPath.toString() === "" ? "Untitled Project" : ViewContext.getFileNameWithExtension(Project.projectLoadPath.toString())
    }

    AlertDialog {
        id: alert
        anchors.centerIn: parent
    }
}
