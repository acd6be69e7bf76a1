import QtQuick
import Vexal.ViewModels
import Vexal.Views

// The rubber band of a press-drag on the timeline (content coordinates). Clips preview the
// selection while it is dragged; the release selects them.
Rectangle {
    id: marquee
    objectName: "marquee"
    required property real pixelsPerSecond
    required property TrackListViewModel trackList
    property point pressPoint
    property int style: SelectionStyle.Empty

    visible: style !== SelectionStyle.Empty
    color: Qt.rgba(1, 1, 1, 0.08)
    border.color: "white"
    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        color: "transparent"
        border.color: "black"
    }

    function begin(x, y, selectionStyle) {
        pressPoint = Qt.point(x, y)
        style = selectionStyle
        extend(x, y)
    }
    function extend(x, y) {
        if (style === SelectionStyle.Empty)
            return
        marquee.x = Math.min(pressPoint.x, x)
        marquee.y = Math.min(pressPoint.y, y)
        marquee.width = Math.abs(x - pressPoint.x)
        marquee.height = Math.abs(y - pressPoint.y)
        const span = ViewContext.marqueeSpan(pressPoint.x, pressPoint.y, x, y, pixelsPerSecond)
        Project.marqueeChanged(span.firstRow, span.lastRow, span.from, span.to, style)
    }
    function release() {
        if (style === SelectionStyle.Empty)
            return
        const span = ViewContext.marqueeSpan(marquee.x, marquee.y, marquee.x + marquee.width, marquee.y + marquee.height, pixelsPerSecond)
        trackList.selectClips(span.firstRow, span.lastRow, span.from, span.to, style)
        style = SelectionStyle.Empty
        Project.marqueeChanged(span.firstRow, span.lastRow, span.from, span.to, SelectionStyle.Empty)
    }
}
