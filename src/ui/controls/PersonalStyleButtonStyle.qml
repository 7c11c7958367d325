import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls

// The style panel's "save as personal style" button: a bold 12-point label on
// a capsule, 34 high with 16 points each side. Disabled it is drawn at 0.46
// and takes no press or hover.
Button {
    id: button

    readonly property var look: StyleControls.personalStyleButton(Skin.skin, enabled, down, hover.hovered)

    implicitHeight: 34
    implicitWidth: implicitContentWidth + 32
    padding: 0
    hoverEnabled: false
    opacity: look.opacity
    scale: pressScale.value
    transform: Translate { y: pressOffset.value }

    HoverHandler { id: hover; enabled: button.enabled }
    EaseOutValue { id: pressScale; duration: 100; target: button.look.scale }
    EaseOutValue { id: pressOffset; duration: 100; target: button.look.offsetY }

    background: Item {
        ControlSurface {
            anchors.fill: parent
            anchors.margins: -shadowMargin
            radius: -1
            fill: button.look.fill
            shadow: button.look.shadow
            Behavior on fill { ColorAnimation { duration: 140 } }
        }
    }

    contentItem: Text {
        text: button.text
        font.pixelSize: 12
        font.bold: true
        color: button.look.label
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
