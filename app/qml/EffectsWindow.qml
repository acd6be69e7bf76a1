import QtQuick
import QtQuick.Controls.Basic
import Vexal.ViewModels
import "Controls"
import "Fonts"

// The catalogue to choose an effect from, filtered by name and sectioned by manufacturer.
CustomWindow {
    id: window
    objectName: "effectsWindow"
    width: 360
    height: 480
    minimumWidth: 360
    minimumHeight: 280
    maximumWidth: 720

    // Called with the chosen plugin id; only the latest request is answered.
    property var handler: null
    signal effectSelected(string id)

    function choose(title, on_selected) {
        window.title = title
        window.handler = on_selected
        window.show()
        window.raise()
        window.requestActivate()
    }

    onEffectSelected: (id) => {
        const on_selected = window.handler
        window.handler = null
        window.close()
        if (on_selected)
            on_selected(id)
    }
    // A window closed without a choice forgets its request.
    onVisibleChanged: if (!visible) handler = null

    AudioPluginListViewModel {
        id: plugins
        project: Project
    }

    Rectangle {
        id: filterBar
        width: parent.width
        height: 44
        color: "#23212b"
        TextField {
            id: filterField
            objectName: "pluginFilterField"
            anchors.fill: parent
            anchors.margins: 8
            placeholderText: "Filter Plugins by Name"
            placeholderTextColor: "#acaab3"
            color: "#e5e4eb"
            selectionColor: "#54cd7a"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(12)
            background: Rectangle {
                color: "#18171c"
                DecoratedBorders {}
            }
            onTextChanged: plugins.updateFilterTerms(text)
        }
        Separator { edge: Separator.Edge.Bottom }
    }

    ListView {
        id: list
        objectName: "pluginList"
        anchors.top: filterBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: plugins
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        section.property: "manufacturer"
        section.delegate: Rectangle {
            required property string section
            width: ListView.view.width
            height: 28
            color: "#18171c"
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: parent.section
                color: "#acaab3"
                font.family: Fonts.robotoBold
                font.bold: true
                font.pointSize: Fonts.portableFontPointSize(11)
            }
            Separator { edge: Separator.Edge.Bottom }
        }
        delegate: Rectangle {
            id: entry
            objectName: "pluginEntry"
            required property var model
            readonly property string pluginId: model.id
            readonly property string pluginName: model.name
            width: ListView.view.width
            height: 83
            color: hover.containsMouse ? "#312f3d" : "#23212b"

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Row {
                    width: parent.width
                    spacing: 8
                    Text {
                        id: nameText
                        text: entry.model.name
                        color: "#e5e4eb"
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, parent.width - version.width - 8)
                        font.family: Fonts.robotoBold
                        font.bold: true
                        font.pointSize: Fonts.portableFontPointSize(13)
                    }
                    Text {
                        id: version
                        anchors.baseline: nameText.baseline
                        text: entry.model.version
                        color: "#acaab3"
                        font.family: Fonts.roboto
                        font.pointSize: Fonts.portableFontPointSize(11)
                    }
                }
                Text {
                    objectName: "pluginFormat"
                    text: entry.model.format
                    color: text === "AudioUnit" ? "#AB6CCF" : text === "VST3" ? "#4FACC5" : text === "LV2" ? "#E8A33D" : "#54CD7A"
                    font.family: Fonts.roboto
                    font.pointSize: Fonts.portableFontPointSize(11)
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: entry.model.manufacturer
                    color: "#acaab3"
                    font.family: Fonts.roboto
                    font.pointSize: Fonts.portableFontPointSize(11)
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: "Category: " + entry.model.category
                    color: "#acaab3"
                    font.family: Fonts.roboto
                    font.pointSize: Fonts.portableFontPointSize(11)
                }
            }
            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                // The window from inside a delegate. Bound components (pragma ComponentBehavior)
                // would let qmllint see it, but Qt 6.4 then makes no section headers.
                onClicked: window.effectSelected(entry.pluginId) // qmllint disable unqualified
            }
            Separator { edge: Separator.Edge.Bottom }
        }
    }

    // The filtered list decides: a filter that matches nothing says so too.
    Column {
        objectName: "pluginsEmptyState"
        visible: list.count === 0
        anchors.centerIn: list
        width: list.width - 40
        spacing: 16
        Text {
            objectName: "pluginsEmptyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Project.isPluginScanInProgress ? "Scanning plugins..." : "No plugins found.\n\nScan for supported plugins now?"
            color: "#acaab3"
            font.family: Fonts.roboto
            font.pointSize: Fonts.portableFontPointSize(12)
        }
        DialogButton {
            objectName: "pluginScanButton"
            anchors.horizontalCenter: parent.horizontalCenter
            label: Project.isPluginScanInProgress ? "Cancel Scan" : "Scan Plugins"
            onMouseUp: {
                if (Project.isPluginScanInProgress)
                    Project.cancelPluginScan()
                else
                    Project.scanPlugins()
            }
        }
    }
}
