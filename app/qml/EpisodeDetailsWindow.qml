import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import "Controls"
import "Fonts"

// The episode's details the export writes into the file: shown as the project has them each time
// the window opens, kept as one undo step by OK.
CustomWindow {
    id: window
    title: "Episode Details"
    width: 440
    height: 560
    minimumWidth: 440
    maximumWidth: 440
    minimumHeight: 560
    maximumHeight: 560

    // What the fields start from.
    property var shown: ({})
    onVisibleChanged: if (visible) shown = Project.episode.details

    Column {
        x: 16
        y: 16
        spacing: 8
        TextRow { id: episodeTitle; objectName: "episodeTitle"; labelText: "Title"; text: window.shown.title ?? "" }
        TextRow { id: show; objectName: "episodeShow"; labelText: "Show"; text: window.shown.show ?? "" }
        TextRow { id: episodeNumber; objectName: "episodeNumber"; labelText: "Episode"; fieldWidth: 80; text: window.shown.episodeNumber ?? "" }
        TextRow { id: season; objectName: "episodeSeason"; labelText: "Season"; fieldWidth: 80; text: window.shown.season ?? "" }
        TextRow { id: year; objectName: "episodeYear"; labelText: "Year"; fieldWidth: 80; text: window.shown.year ?? "" }
        TextRow { id: genre; objectName: "episodeGenre"; labelText: "Genre"; placeholderText: "Podcast"; text: window.shown.genre ?? "" }
        TextRow { id: language; objectName: "episodeLanguage"; labelText: "Language"; fieldWidth: 80; placeholderText: "eng"; text: window.shown.language ?? "" }
        Row {
            spacing: 8
            Text {
                width: 110
                text: "Description"
                color: "#acaab3"
                font.family: Fonts.roboto
                font.pointSize: Fonts.portableFontPointSize(12)
            }
            TextArea {
                id: description
                objectName: "episodeDescriptionField"
                width: 260
                height: 84
                text: window.shown.description ?? ""
                wrapMode: TextEdit.Wrap
                color: "white"
                selectByMouse: true
                font.family: Fonts.roboto
                font.pointSize: Fonts.portableFontPointSize(12)
                background: Rectangle { color: "#18171c"; border.color: description.activeFocus ? "#54cd7a" : "black" }
            }
        }
        ImageChoice {
            id: cover
            objectName: "episodeCover"
            labelText: "Cover"
            path: window.shown.coverImage ?? ""
        }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        DialogButton {
            objectName: "cancelEpisodeButton"
            width: 80
            label: "Cancel"
            onMouseUp: window.close()
        }
        DialogButton {
            objectName: "applyEpisodeButton"
            width: 80
            label: "OK"
            backgroundColor: "#329a53"
            onMouseUp: {
                Project.episode.apply({ title: episodeTitle.text, show: show.text, episodeNumber: episodeNumber.text,
                                        season: season.text, year: year.text, description: description.text,
                                        genre: genre.text, language: language.text, coverImage: cover.path })
                window.close()
            }
        }
    }
}
