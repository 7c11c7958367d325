import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// One segment of the result screen's tool group.
AbstractButton {
    id: button

    property string symbol: ""
    readonly property bool forest: Skin.dark
    readonly property bool lit: hovered || pressed
    readonly property color ink: forest ? Skin.forestMist : Skin.titleInk
    readonly property real inkOpacity: lit ? 1 : (forest ? 0.86 : 0.92)

    hoverEnabled: true
    implicitHeight: 36
    implicitWidth: contentItem.implicitWidth
    scale: pressed ? 0.985 : 1
    Behavior on scale { NumberAnimation { duration: 45 } }

    background: Rectangle {
        radius: 11
        border.width: button.hovered ? 0.8 : 0
        border.color: Qt.rgba(1, 1, 1, 0.12)
        gradient: Gradient {
            GradientStop { position: 0; color: button.lit ? Qt.rgba(1, 1, 1, button.forest ? 0.13 : 0.62) : "transparent" }
            GradientStop { position: 1; color: button.lit ? Qt.alpha(Skin.accentAlt, (button.forest ? 0.22 : 0.16) * 0.46) : "transparent" }
        }
    }

    contentItem: Row {
        spacing: 5
        leftPadding: 15
        rightPadding: 15
        Symbol {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            name: button.symbol
            color: button.ink
            opacity: button.inkOpacity
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: Skin.font(13.5, 600)
            color: button.ink
            opacity: button.inkOpacity
        }
    }
}
