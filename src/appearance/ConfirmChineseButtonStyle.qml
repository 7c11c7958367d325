import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The workbench's confirm button: a bold 12-point label on a skin-coloured
// capsule, 32 high with 17 points each side. A disabled button never hovers.
Button {
    id: button

    implicitHeight: 32
    implicitWidth: implicitContentWidth + 34
    padding: 0
    hoverEnabled: false
    scale: surface.buttonScale

    HoverHandler { id: hover }

    background: null

    // A child rather than the background, so the label can bind to its look.
    ConfirmButtonSurface {
        id: surface
        z: -1
        x: -shadowMargin
        y: -shadowMargin
        width: button.width + 2 * shadowMargin
        height: button.height + 2 * shadowMargin
        pressed: button.down
        active: button.enabled
        hovering: hover.hovered && button.enabled
    }

    contentItem: Text {
        text: button.text
        font.pixelSize: 12
        font.bold: true
        color: surface.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
