import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// A full-width button of the find-and-replace dialog: a bold 13-point label,
// 40 high, in one of three kinds (FindReplaceDialogButtonSurface.Primary,
// .Secondary, .Cancel). The dialog supplies the text and the action.
Button {
    id: button

    property int kind: FindReplaceDialogButtonSurface.Primary

    implicitHeight: 40
    implicitWidth: implicitContentWidth + 24
    padding: 0
    hoverEnabled: false
    scale: pressScale.value
    opacity: pressOpacity.value

    // The pressed state eases out over 0.12 s.
    EaseOutValue { id: pressScale; duration: 120; target: surface.buttonScale }
    EaseOutValue { id: pressOpacity; duration: 120; target: surface.buttonOpacity }

    background: null

    // A child rather than the background, so the label can bind to its look.
    FindReplaceDialogButtonSurface {
        id: surface
        z: -1
        width: button.width
        height: button.height
        kind: button.kind
        pressed: button.down
        active: button.enabled
    }

    contentItem: Text {
        text: button.text
        font.pixelSize: 13
        font.bold: true
        color: surface.labelColor
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
