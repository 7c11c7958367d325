import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The glossary sheet's buttons: a 160 × 44 rounded plate with a symbol and
// a semibold 14-point label; the prominent one filled with the strong
// accent, the other on glass.
Button {
    id: button

    property bool prominent: false
    property string symbol: ""
    readonly property bool hovering: hover.hovered && enabled

    // Ease-out: 0.12 s for the press, 0.14 s for hovering.
    EaseOutValue { id: pressing; target: button.down ? 1 : 0; duration: 120 }
    EaseOutValue { id: hovered; target: button.hovering ? 1 : 0; duration: 140 }

    readonly property real fillOpacity: prominent ? (!enabled ? 0.66 : 0.9 + 0.06 * hovered.value)
                                                  : 0.72 + 0.2 * hovered.value
    readonly property color fillColor: prominent ? Skin.accentStrong : Skin.glassFill(Skin.skin, 0.78, 0.96)
    readonly property real labelOpacity: prominent ? (enabled ? 0.96 : 0.88) : 1
    readonly property color labelColor: prominent ? Qt.alpha(Skin.onAccentInk, labelOpacity) : Skin.titleInk
    readonly property color borderColor: Skin.dark && !prominent
                                         ? Qt.rgba(Skin.forestMint.r, Skin.forestMint.g, Skin.forestMint.b,
                                                   0.2 + 0.14 * hovered.value)
                                         : Qt.rgba(Skin.accentAlt.r, Skin.accentAlt.g, Skin.accentAlt.b,
                                                   Skin.accentAlt.a * (Skin.dark ? 0.66 : 0.52) * (0.72 - 0.3 * pressing.value))

    implicitWidth: 160
    implicitHeight: 44
    padding: 0
    hoverEnabled: false
    scale: 1 - 0.02 * pressing.value

    HoverHandler { id: hover }

    background: Rectangle {
        radius: 12
        color: Qt.rgba(button.fillColor.r, button.fillColor.g, button.fillColor.b, button.fillColor.a * button.fillOpacity)
        border.width: 1.2
        border.color: button.borderColor
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.symbol.length > 0
                name: button.symbol
                size: 14
                color: button.labelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: button.labelColor
            }
        }
    }
}
