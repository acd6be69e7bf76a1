pragma Singleton
import QtQuick
import Vexal.Views

// The interface's three fonts and the point-size correction for the platform.
QtObject {
    readonly property string roboto: regular.name
    readonly property string robotoBold: bold.name
    readonly property string robotoMono: mono.name

    function portableFontPointSize(pointSize) {
        return ViewContext.portableFontPointSize(pointSize)
    }

    property FontLoader regular: FontLoader { source: "qrc:/Fonts/Roboto-Regular.ttf" }
    property FontLoader bold: FontLoader { source: "qrc:/Fonts/Roboto-Bold.ttf" }
    property FontLoader mono: FontLoader { source: "qrc:/Fonts/DejaVuSansMono.ttf" }
}
