import QtQuick
import Vexal.Views

// Takes a drag of exactly one file whose extension is in the list.
DropArea {
    id: zone
    required property var extensions
    signal dropAccepted(url file_url)
    readonly property bool hovering: containsDrag && acceptedDrag
    property bool acceptedDrag: false

    onEntered: (drag) => {
        acceptedDrag = ViewContext.isSingleFileWithExtension(drag.urls, extensions)
        drag.accepted = acceptedDrag
    }
    onExited: acceptedDrag = false
    onDropped: (drop) => {
        acceptedDrag = false
        if (ViewContext.isSingleFileWithExtension(drop.urls, extensions))
            zone.dropAccepted(drop.urls[0])
    }
}
