import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// A titlebar tool: a monochrome symbol in a 36 × 36 frame; pressed, it sits
// on the skin's glass and shrinks a little.
AbstractButton {
    id: button

    property string symbol: ""
    property real symbolSize: 17
    property string tooltip: ""
    property color ink: Qt.alpha(Skin.bodyInk, 0.96)

    width: 36
    height: 36
    hoverEnabled: true
    scale: pressed ? 0.96 : 1
    Behavior on scale { NumberAnimation { duration: 100 } }
    ToolTip.text: button.tooltip
    // A symbol-only button is called by its tooltip unless it names itself.
    Accessible.name: button.tooltip
    ToolTip.visible: hovered && button.tooltip.length > 0
    ToolTip.delay: 600

    background: Rectangle {
        radius: 7
        color: button.pressed ? Qt.alpha(Skin.glassFill(Skin.skin, 0.78, 0.96), 0.68) : "transparent"
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: button.symbol
            size: button.symbolSize
            color: button.ink
        }
    }
}
