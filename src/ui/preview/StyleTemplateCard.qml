import QtQuick
import Vorlane.Appearance
import Vorlane.Preview

// One template of the gallery: the backdrop picture (or the skin's
// gradient), a scrim, the sample "自由创作" in the template's look, the
// chosen border and check mark.
Item {
    id: card

    // One entry of the panel model's `templates`.
    property var card: ({ id: "", selected: false, fontName: "", fontSpacing: 0, fontColor: "white",
                          strokeEnabled: false, strokeColor: "black", strokeWidth: 1, glowEnabled: false,
                          glowColor: "white", glowRadius: 8, backgroundEnabled: false,
                          backgroundColor: "transparent" })

    signal clicked()

    height: 88

    // The skin's gradient, shown when the backdrop picture is missing.
    property color backdropTop: "black"
    property color backdropBottom: "black"

    StyleTemplateBackdrop {
        anchors.fill: parent
        topColor: card.backdropTop
        bottomColor: card.backdropBottom
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.18) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.56) }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: sample.width + (card.card.backgroundEnabled ? 16 : 0)
        height: card.card.backgroundEnabled ? sample.height + 10 : sample.height
        radius: 5
        color: card.card.backgroundColor
        SubtitleFontPreview {
            id: sample
            anchors.centerIn: parent
            width: Math.min(card.width - 12, implicitWidth)
            height: 54
            text: "自由创作"
            fontName: card.card.fontName
            fontSize: 17
            fontSpacing: card.card.fontSpacing
            fontColor: card.card.fontColor
            fillEnabled: true
            strokeEnabled: card.card.strokeEnabled
            strokeColor: card.card.strokeColor
            strokeWidth: card.card.strokeWidth
            glowEnabled: card.card.glowEnabled
            glowColor: card.card.glowColor
            glowRadius: card.card.glowRadius
            shadowOpacity: 0.72
            addsDefaultOutline: true
            maxWidth: card.width - 12
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: card.card.selected ? 3 : 1
        border.color: card.card.selected ? Skin.accentAlt : Qt.rgba(1, 1, 1, 0.2)
    }

    Rectangle {
        objectName: "checkMark"
        visible: card.card.selected === true
        anchors.top: parent.top
        anchors.right: parent.right
        width: 29
        height: 29
        radius: 14.5
        color: "white"
        Symbol { anchors.centerIn: parent; name: "checkmark.circle.fill"; size: 17; color: Skin.accentAlt }
    }

    TapHandler { onTapped: card.clicked() }

    Accessible.role: Accessible.RadioButton
    Accessible.name: card.card.name ?? ""
    Accessible.checkable: true
    Accessible.checked: card.card.selected === true
    Accessible.onPressAction: card.clicked()
}
