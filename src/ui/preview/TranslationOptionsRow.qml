import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls

// The target language, the "翻译" switch and the generate button, each with
// the state, opacity and tooltip it is given; it reports the actions.
Row {
    id: row

    property string languageTitle
    property var languageOptions: []
    property bool languageMenuEnabled: false
    property real languageMenuOpacity: 0.42
    property string languageMenuTooltip
    property bool translationOn: false
    property bool translationSwitchEnabled: false
    property real translationSwitchOpacity: 0.68
    property string generateLabel: "生成译文"
    property bool generateEnabled: false
    property color ink: Skin.titleInk

    signal languageChosen(string option)
    signal translationToggled(bool on)
    signal generateRequested()

    height: 44
    spacing: 12

    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: languageMenu.width
        height: languageMenu.height
        opacity: row.languageMenuOpacity
        GreenSelectionMenu {
            id: languageMenu
            objectName: "languageMenu"
            enabled: row.languageMenuEnabled
            title: row.languageTitle
            options: row.languageOptions
            maximumWidth: 96
            labelHeight: 36
            labelFontSize: 15
            foregroundColor: row.ink
            onSelected: option => row.languageChosen(option)
        }
        HoverHandler { id: menuHover }
        ToolTip.visible: menuHover.hovered
        ToolTip.text: row.languageMenuTooltip
    }

    Switch {
        id: translationSwitch
        objectName: "translationSwitch"
        anchors.verticalCenter: parent.verticalCenter
        text: "翻译"
        checked: row.translationOn
        enabled: row.translationSwitchEnabled
        opacity: row.translationSwitchOpacity
        font.pointSize: 9.375  // 12.5 px at 96 dpi
        font.weight: Font.DemiBold
        // The tint in every state, for the style that draws the track in
        // "dark" and the one that draws it in "highlight": dimmed (the
        // Chinese edited after translating) it must still read as on, where
        // a style's disabled colours are grey, like off.
        palette.dark: Skin.accentAlt
        palette.disabled.dark: Skin.accentAlt
        palette.highlight: Skin.accentAlt
        palette.disabled.highlight: Skin.accentAlt
        contentItem: Text {
            leftPadding: translationSwitch.indicator.width + translationSwitch.spacing
            text: translationSwitch.text
            font: translationSwitch.font
            verticalAlignment: Text.AlignVCenter
            color: Qt.rgba(row.ink.r, row.ink.g, row.ink.b, 0.72)
        }
        onToggled: {
            row.translationToggled(checked)
            checked = Qt.binding(() => row.translationOn)
        }
    }

    ConfirmChineseButtonStyle {
        objectName: "generateButton"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(96, implicitWidth)
        enabled: row.generateEnabled
        text: row.generateLabel
        onClicked: row.generateRequested()
    }
}
