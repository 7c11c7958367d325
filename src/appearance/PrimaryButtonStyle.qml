import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The shared primary action button: its label at `fontSize` with
// `labelTracking` between the letters, bold when `strongLabel`; the inactive
// look while `disabled`. Set fixedWidth or fixedHeight for an exact size.
Button {
    id: button

    property bool disabled: false
    property real labelTracking: 0
    property bool strongLabel: false
    property bool quietUntilPressed: false
    property real fixedWidth: -1
    property real fixedHeight: -1
    property real fontSize: 15

    horizontalPadding: 24
    verticalPadding: 12
    implicitWidth: fixedWidth >= 0 ? fixedWidth : implicitContentWidth + leftPadding + rightPadding
    implicitHeight: fixedHeight >= 0 ? fixedHeight : Math.max(46, implicitContentHeight + topPadding + bottomPadding)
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
        kind: "primary"
        strongLabel: button.strongLabel
        quietUntilPressed: button.quietUntilPressed
        pressed: button.down && !button.disabled
        // A disabled style still follows the pointer: its shadows move.
        hovering: hover.hovered
        enabled: !button.disabled
    }

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font.family: Skin.font(button.fontSize, 600).family
        font.pixelSize: button.fontSize
        font.weight: button.strongLabel ? Font.Bold : Font.DemiBold
        font.letterSpacing: button.labelTracking
        color: surface.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
