import QtQuick

// A right-pointing triangle.
Canvas {
    id: icon
    property color fillColor: "white"
    width: 9
    height: 11
    onFillColorChanged: requestPaint()
    onPaint: {
        const context = getContext("2d")
        context.reset()
        context.fillStyle = icon.fillColor
        context.beginPath()
        context.moveTo(0, 0)
        context.lineTo(width, height / 2)
        context.lineTo(0, height)
        context.closePath()
        context.fill()
    }
}
