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
    scale: surface.buttonScale
    opacity: surface.buttonOpacity

    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    background: FindReplaceDialogButtonSurface {
        id: surface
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
