import QtQuick
import QtQuick.Controls

// The orange dot at a row's number when the line has its own style.
Rectangle {
    id: badge

    width: 7
    height: 7
    radius: 3.5
    color: Qt.rgba(1, 0.72, 0.2, 1)
    border.width: 1
    border.color: "white"

    HoverHandler { id: hover }
    ToolTip.text: "这条字幕单独设置了样式"
    ToolTip.visible: hover.hovered
    ToolTip.delay: 500
}
