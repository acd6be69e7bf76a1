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

    // Each time it opens, the fields start from what the project holds: what a cancelled
    // visit typed is gone.
    onVisibleChanged: if (visible) load(Project.episode.details)

    function load(details) {
        episodeTitle.text = details.title
        show.text = details.show
        episodeNumber.text = details.episodeNumber
        season.text = details.season
        year.text = details.year
        genre.text = details.genre
        language.text = details.language
        description.text = details.description
        cover.path = details.coverImage
    }

    Column {
        x: 16
        y: 16
        spacing: 8
        TextRow { id: episodeTitle; objectName: "episodeTitle"; labelText: "Title" }
        TextRow { id: show; objectName: "episodeShow"; labelText: "Show" }
        TextRow { id: episodeNumber; objectName: "episodeNumber"; labelText: "Episode"; fieldWidth: 80 }
        TextRow { id: season; objectName: "episodeSeason"; labelText: "Season"; fieldWidth: 80 }
        TextRow { id: year; objectName: "episodeYear"; labelText: "Year"; fieldWidth: 80 }
        TextRow { id: genre; objectName: "episodeGenre"; labelText: "Genre"; placeholderText: "Podcast" }
        TextRow { id: language; objectName: "episodeLanguage"; labelText: "Language"; fieldWidth: 80; placeholderText: "eng" }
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
