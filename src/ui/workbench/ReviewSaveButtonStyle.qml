import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The footer's main buttons: a bold 17-point label tracked 1.1, at least
// 210 × 58, with a leading symbol. A glossy capsule in the business and
// forest skins, a rounded rectangle of radius 16 in mint.
Button {
    id: button

    property string symbol: ""
    readonly property bool capsule: Skin.skin !== "mint"

    implicitWidth: Math.max(210, metrics.advanceWidth + (symbol.length > 0 ? 25 : 0) + 2 * (capsule ? 30 : 26))
    implicitHeight: 58
    readonly property color ink: capsule ? (Skin.dark ? Skin.forestMist : Skin.titleInk)
                                         : (down ? "white" : Qt.rgba(0.31, 0.23, 0.49, 1))
    padding: 0
    hoverEnabled: false
    scale: button.down ? 0.975 : 1
    transform: Translate { y: button.down ? 1 : 0 }

    Behavior on scale { NumberAnimation { duration: 120 } }

    HoverHandler { id: hover }

    // The shadow: black under the capsule, the accent under the rounded shape.
    property real shadowOpacity: capsule ? (down ? 0.16 : (Skin.dark ? 0.34 : 0.16))
                                                  : (down ? 0.34 : 0.22 * (hover.hovered ? 0.72 : 0.48))
    property real shadowBlur: capsule ? (hover.hovered ? 18 : 14) : (hover.hovered ? 14 : 10)
    property real shadowOffset: capsule ? (down ? 3 : 8) : 6
    Behavior on shadowOpacity { NumberAnimation { duration: button.down ? 120 : 160 } }
    Behavior on shadowBlur { NumberAnimation { duration: 160 } }
    Behavior on shadowOffset { NumberAnimation { duration: 120 } }

    ShapeShadow {
        objectName: "saveButtonShadow"
        parent: button.background
        anchors.fill: parent
        anchors.margins: -margin
        z: -1
        shapeRadius: button.capsule ? button.height / 2 : 16
        blur: button.shadowBlur
        offsetY: button.shadowOffset
        color: button.capsule ? Qt.rgba(0, 0, 0, button.shadowOpacity) : Qt.alpha(Skin.accentAlt, button.shadowOpacity)
        visible: button.enabled
    }

    background: Rectangle {
        radius: button.capsule ? height / 2 : 16
        opacity: button.enabled ? 1 : 0.55
        border.width: 0.9
        border.color: Qt.rgba(1, 1, 1, Skin.dark ? 0.18 : 0.7)
        gradient: Gradient {
            orientation: button.capsule ? Gradient.Vertical : Gradient.Horizontal
            GradientStop {
                position: 0
                color: button.capsule ? (Skin.dark ? Skin.forestDeep4 : "#ffffff") : Qt.lighter(Skin.accentAlt, 1.55)
            }
            GradientStop {
                position: 1
                color: button.capsule ? (Skin.dark ? Skin.forestDeep5 : Qt.rgba(0.9, 0.93, 0.97, 1))
                                      : Qt.lighter(Skin.accent, hover.hovered ? 1.45 : 1.6)
            }
        }
    }

    TextMetrics {
        id: metrics
        text: button.text
        font.pixelSize: 17
        font.bold: true
        font.letterSpacing: 1.1
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: button.symbol.length > 0 ? 8 : 0
            opacity: button.enabled ? 1 : 0.6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.symbol.length > 0
                width: visible ? 17 : 0
                name: button.symbol
                size: 17
                color: button.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.bold: true
                font.letterSpacing: 1.1
                color: button.ink
            }
        }
    }
}
