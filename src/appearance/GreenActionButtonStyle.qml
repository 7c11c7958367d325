import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The shared action button: a bold 15-point label, 24 points each side and 12
// above and below, at least 46 high, on the skin's action body. Set
// fixedWidth or fixedHeight for an exact size.
Button {
    id: button

    property bool prominent: false
    property bool translucent: false
    property real fixedWidth: -1
    property real fixedHeight: -1

    implicitWidth: fixedWidth >= 0 ? fixedWidth : implicitContentWidth + 48
    implicitHeight: fixedHeight >= 0 ? fixedHeight : Math.max(46, implicitContentHeight + 24)
    padding: 0
    hoverEnabled: false
    scale: surface.buttonScale
    transform: Translate { y: surface.offsetY }

    HoverHandler { id: hover }

    background: null

    // A child rather than the background, so the label can bind to its look.
    ActionButtonSurface {
        id: surface
        kind: "greenAction"
        z: -1
        x: -shadowMargin
        y: -shadowMargin
        width: button.width + 2 * shadowMargin
        height: button.height + 2 * shadowMargin
        prominent: button.prominent
        translucent: button.translucent
        pressed: button.down
        hovering: hover.hovered
    }

    contentItem: Text {
        text: button.text
        font.pixelSize: 15
        font.bold: true
        color: surface.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
