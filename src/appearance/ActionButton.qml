import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// A green action or secondary button (`kind`) of a fixed size, with an
// optional leading symbol.
Button {
    id: button

    property string kind: "greenAction"
    property bool prominent: false
    property bool translucent: false
    property string symbol: ""
    property real fontSize: 15

    implicitWidth: 150
    implicitHeight: 52
    padding: 0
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
        kind: button.kind
        prominent: button.prominent
        translucent: button.translucent
        pressed: button.down
        hovering: hover.hovered && button.enabled
        enabled: button.enabled
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            height: parent.height
            spacing: button.symbol.length > 0 ? 7 : 0
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.symbol.length > 0
                width: visible ? button.fontSize : 0
                name: button.symbol
                size: button.fontSize
                color: surface.labelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font: Skin.font(button.fontSize, 600)
                color: surface.labelColor
            }
        }
    }
}
