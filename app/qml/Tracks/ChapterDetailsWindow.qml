import QtQuick
import "../Controls"

// One chapter's title, web page and picture, which players show with it; OK keeps them as one
// undo step.
CustomWindow {
    id: window
    // The ChapterViewModel shown.
    required property var chapter
    title: "Chapter Details"
    width: 440
    height: 250
    minimumWidth: 440
    maximumWidth: 440
    minimumHeight: 250
    maximumHeight: 250
    // It opens from a chapter's menu, in front with the keyboard.
    onVisibleChanged: if (visible) requestActivate()

    Column {
        x: 16
        y: 16
        spacing: 8
        TextRow { id: chapterTitle; objectName: "chapterTitle"; labelText: "Title"; text: window.chapter ? window.chapter.title : "" }
        TextRow { id: link; objectName: "chapterUrl"; labelText: "Web page"; placeholderText: "https://"; text: window.chapter ? window.chapter.url : "" }
        ImageChoice { id: picture; objectName: "chapterImage"; labelText: "Image"; path: window.chapter ? window.chapter.image : "" }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        DialogButton {
            objectName: "cancelChapterDetailsButton"
            width: 80
            label: "Cancel"
            onMouseUp: window.close()
        }
        DialogButton {
            objectName: "applyChapterDetailsButton"
            width: 80
            label: "OK"
            backgroundColor: "#329a53"
            onMouseUp: {
                window.chapter.changeDetails(chapterTitle.text, link.text, picture.path)
                window.close()
            }
        }
    }
}
