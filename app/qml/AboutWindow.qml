import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "Controls"
import "Fonts"

// The application's name, version, licences and where its community meets.
CustomWindow {
    id: window
    title: "About Halvory"
    width: 360
    height: 380
    minimumWidth: 360
    maximumWidth: 360
    minimumHeight: 380
    maximumHeight: 380
    color: "#1f1d26"

    Column {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 10

        Image {
            objectName: "aboutIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 128
            height: 128
            source: "qrc:/Images/about-app-icon.png"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Halvory"
            color: "#e5e4eb"
            font.family: Fonts.robotoBold
            font.bold: true
            font.pointSize: Fonts.portableFontPointSize(14)
        }
        TextEdit {
            objectName: "versionLine"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Version " + Project.application.getAppVersion() + " (" + Project.application.getAppBuild() + ")"
            readOnly: true
            selectByMouse: true
            color: "#acaab3"
            selectionColor: "#329a53"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(12)
        }
        Text {
            objectName: "drawingLine"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: Project.application.getDrawing()
            color: "#acaab3"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(10)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            DialogButton {
                objectName: "acknowledgementsButton"
                label: "Acknowledgements"
                onMouseUp: Project.application.showOpenSourceLicenses()
            }
            DialogButton {
                objectName: "checkForUpdatesButton"
                label: "Check for Updates"
                backgroundColor: "#329a53"
                onMouseUp: Project.application.openUrlInBrowser(ViewContext.releasePageUrl())
            }
        }
        Text {
            objectName: "communityLinks"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.StyledText
            text: "<a href=\"" + ViewContext.communityPageUrl(0) + "\">" + ViewContext.communityPageTitle(0)
                + "</a>  ·  <a href=\"" + ViewContext.communityPageUrl(1) + "\">" + ViewContext.communityPageTitle(1) + "</a>"
            linkColor: "#54cd7a"
            color: "#acaab3"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(12)
            onLinkActivated: (link) => Project.application.openUrlInBrowser(link)
            HoverHandler {
                cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "For everyone who tells stories out loud."
            color: "#acaab3"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(10)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Project.application.getCopyright()
            color: "#acaab3"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(10)
        }
    }
}
