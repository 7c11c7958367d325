import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls

// The style panel's chips (position presets, scope, line order, reset): a
// semibold 14-point label on a radius-10 plate, coloured when selected or
// held, white glass otherwise.
Button {
    id: button

    property bool selected: false
    readonly property var look: StyleControls.reviewChipButton(Skin.skin, selected, down, hover.hovered)

    leftPadding: 18
    rightPadding: 18
    topPadding: 10
    bottomPadding: 10
    hoverEnabled: false
    scale: pressScale.value
    transform: Translate { y: pressOffset.value }

    HoverHandler { id: hover }
    EaseOutValue { id: pressScale; duration: 100; target: button.look.scale }
    EaseOutValue { id: pressOffset; duration: 100; target: button.look.offsetY }

    background: Item {
        ControlSurface {
            anchors.fill: parent
            anchors.margins: -shadowMargin
            radius: 10
            fill: button.look.fill
            border: button.look.border
            shadow: button.look.shadow
            Behavior on fill { ColorAnimation { duration: 160 } }
        }
    }

    contentItem: Text {
        text: button.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: button.look.label
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
