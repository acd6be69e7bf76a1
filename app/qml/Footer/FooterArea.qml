import QtQml
import QtQuick
import Vexal.ViewModels
import "../Controls"
import "../Fonts"

// The status line and the export progress.
Rectangle {
    id: footer
    height: 28
    color: "#23212b"
    // How long a transient message stays; tests shorten it.
    property int transientInterval: 5000

    Connections {
        target: Project
        function onPromptMessageOccurred(type, message) {
            status.text = message
            if (type === PromptMessageType.TransientInfo)
                hideTimer.restart()
            else
                hideTimer.stop()
        }
    }
    Timer {
        id: hideTimer
        objectName: "statusHideTimer"
        interval: footer.transientInterval
        onTriggered: status.text = ""
    }
    Text {
        id: status
        objectName: "statusLine"
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        color: "#54cd7a"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    Row {
        objectName: "exportProgress"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        visible: Project.exportProgress >= 0
        Text {
            text: Project.loudness.isMeasuring ? "Measuring" : "Exporting"
            color: "#54cd7a"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(12)
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 200
            height: 4
            color: "black"
            Rectangle {
                width: parent.width * Math.max(0, Project.exportProgress)
                height: parent.height
                color: "#54cd7a"
            }
        }
    }
    Separator { edge: Separator.Edge.Top }
}
