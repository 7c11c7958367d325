import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The shared secondary button: a semibold label of `fontSize` inside the
// control's horizontal and vertical paddings on the skin's secondary body.
// Set fixedWidth or fixedHeight for an exact size.
Button {
    id: button

    property bool prominent: false
    property real fontSize: 13
    property real fixedWidth: -1
    property real fixedHeight: -1

    horizontalPadding: 14
    verticalPadding: 8
    implicitWidth: fixedWidth >= 0 ? fixedWidth : implicitContentWidth + leftPadding + rightPadding
    implicitHeight: fixedHeight >= 0 ? fixedHeight : implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: false
    scale: surface.buttonScale
    transform: Translate { y: surface.offsetY }

    HoverHandler { id: hover }

    background: null

    ActionButtonSurface {
        id: surface
        z: -1
        x: -shadowMargin
        y: -shadowMargin
        width: button.width + 2 * shadowMargin
        height: button.height + 2 * shadowMargin
        kind: "secondary"
        prominent: button.prominent
        pressed: button.down
        hovering: hover.hovered && button.enabled
        enabled: button.enabled
    }

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: Skin.font(button.fontSize, 600)
        color: surface.labelColor
        opacity: button.enabled ? 1 : 0.45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
