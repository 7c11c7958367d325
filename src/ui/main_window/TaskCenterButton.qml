import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The task centre's header buttons: "header" (the filled accent button) or
// glass (optionally destructive).
AbstractButton {
    id: button

    property bool header: false
    property bool destructive: false
    property string symbol: ""
    property string tooltip: ""
    readonly property bool forest: Skin.dark

    hoverEnabled: true
    implicitHeight: 38
    leftPadding: header ? 14 : 20
    rightPadding: header ? 14 : 20
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    property Gradient headerFill: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: button.forest ? Skin.forestPink : Qt.rgba(0.3, 0.52, 0.84, 0.96) }
        GradientStop { position: 1; color: button.forest ? Skin.forestPinkDeep : Qt.rgba(0.22, 0.42, 0.74, 0.94) }
    }
    opacity: enabled ? 1 : 0.5
    scale: pressed ? (header ? 0.97 : 0.975) : 1
    ToolTip.text: button.tooltip
    ToolTip.visible: hovered && button.tooltip.length > 0
    ToolTip.delay: 600

    background: Rectangle {
        radius: button.header ? 14 : 15
        opacity: button.header ? (button.pressed ? 0.76 : (button.hovered ? 1 : 0.9)) : (button.pressed ? 0.82 : 1)
        color: button.header ? "transparent" : (button.hovered ? Skin.glassHoverFill : Skin.glassFill(Skin.skin, 0.72, 0.56))
        border.width: 1
        border.color: button.header ? Qt.rgba(1, 1, 1, 0.62)
                                    : (button.destructive && button.hovered ? Qt.alpha(Skin.warmInk, 0.55) : Skin.translucentTint)
        gradient: button.header ? button.headerFill : null
    }
    contentItem: Row {
            spacing: 6
            Symbol {
                visible: button.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: button.symbol
                size: 13
                color: button.header ? "white" : (button.destructive ? Skin.warmInk : Skin.headingInk)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: Skin.font(13.5, button.header ? 700 : 600)
                color: button.header ? "white" : (button.destructive ? Skin.warmInk : Qt.alpha(Skin.headingInk, button.hovered || button.pressed ? 1 : 0.92))
            }
        }
}
