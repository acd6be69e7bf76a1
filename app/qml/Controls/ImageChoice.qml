import QtQuick
import Vexal.ViewModels
import Vexal.Views
import "../Fonts"

// A picture chosen from disk: its preview, its name and size, what directories would say of it,
// and buttons to choose another or none.
Row {
    id: choice
    property string labelText: "Image"
    property int labelWidth: 110
    // The chosen file's path; empty for none.
    property string path: ""
    readonly property var described: path !== "" ? Project.episode.describeImage(path) : ({})
    spacing: 8

    Text {
        width: choice.labelWidth
        text: choice.labelText
        color: "#acaab3"
        font.family: Fonts.roboto
        font.pointSize: Fonts.portableFontPointSize(12)
    }
    Rectangle {
        width: 72
        height: 72
        color: "#18171c"
        border.color: "black"
        Image {
            anchors.fill: parent
            anchors.margins: 1
            source: choice.path !== "" ? Project.episode.urlOf(choice.path) : ""
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 144
            asynchronous: true
        }
    }
    Column {
        width: 200
        spacing: 6
        Text {
            width: parent.width
            text: choice.path !== "" ? choice.path.substring(choice.path.lastIndexOf("/") + 1)
                                       + (choice.described.width > 0 ? " (" + choice.described.width + " × " + choice.described.height + ")" : "")
                                     : "None"
            elide: Text.ElideMiddle
            color: "#acaab3"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(11)
        }
        Text {
            objectName: choice.objectName + "Warning"
            width: parent.width
            visible: text !== ""
            text: choice.described.warning !== undefined ? choice.described.warning : ""
            wrapMode: Text.WordWrap
            color: "#ffb36e"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(10)
        }
        Row {
            spacing: 8
            DialogButton {
                objectName: choice.objectName + "ChooseButton"
                width: 80
                label: "Choose…"
                onMouseUp: imageDialog.open()
            }
            DialogButton {
                width: 80
                label: "None"
                enabled: choice.path !== ""
                onMouseUp: choice.path = ""
            }
        }
    }
    FileChooser {
        id: imageDialog
        objectName: choice.objectName + "Dialog"
        title: "Choose " + choice.labelText
        acceptLabel: "Choose"
        nameFilters: ["*.jpg *.jpeg *.png"]
        folderKind: "images"
        onAccepted: choice.path = Project.episode.pathOf(selectedFile)
    }
}
