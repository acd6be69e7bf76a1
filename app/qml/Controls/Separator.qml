import QtQuick

// A one-pixel black line along one edge of the parent.
Rectangle {
    enum Edge { Top, Left, Bottom, Right }
    property int edge: Separator.Edge.Bottom
    readonly property bool horizontal: edge === Separator.Edge.Top || edge === Separator.Edge.Bottom

    color: "black"
    width: horizontal ? parent.width : 1
    height: horizontal ? 1 : parent.height
    x: edge === Separator.Edge.Right ? parent.width - 1 : 0
    y: edge === Separator.Edge.Bottom ? parent.height - 1 : 0
}
