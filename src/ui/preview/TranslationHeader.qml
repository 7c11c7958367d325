import QtQuick
import Vorlane.Appearance
import Vorlane.Preview

// The recognition inspector's header: the confirmation row, a divider
// (hidden in a wide inspector) and the translation options, for one task
// and its workbench.
Column {
    id: header

    property QtObject session
    property QtObject workbench
    property bool inspectorIsWide: false
    readonly property alias model: headerModel

    TranslationHeaderModel {
        id: headerModel
        session: header.session
        workbench: header.workbench
        inspectorIsWide: header.inspectorIsWide
    }

    ChineseConfirmationRow {
        objectName: "confirmationRow"
        variantTitle: headerModel.variantTitle
        variantOptions: headerModel.variantOptions
        confirmed: headerModel.chineseConfirmed
        ink: headerModel.labelInk
        onVariantChosen: option => headerModel.chooseVariant(option)
        onConfirmRequested: headerModel.confirm()
        onEditRequested: headerModel.unconfirm()
    }

    Rectangle {
        width: header.width
        height: 1
        color: headerModel.dividerColor
    }

    TranslationOptionsRow {
        objectName: "translationRow"
        languageTitle: headerModel.languageTitle
        languageOptions: headerModel.languageOptions
        languageMenuEnabled: headerModel.languageMenuEnabled
        languageMenuOpacity: headerModel.languageMenuOpacity
        languageMenuTooltip: headerModel.languageMenuTooltip
        translationOn: headerModel.translationOn
        translationSwitchEnabled: headerModel.translationSwitchEnabled
        translationSwitchOpacity: headerModel.translationSwitchOpacity
        generateLabel: headerModel.generateLabel
        generateEnabled: headerModel.generateEnabled
        ink: headerModel.labelInk
        onLanguageChosen: option => headerModel.chooseLanguage(option)
        onTranslationToggled: on => headerModel.setTranslation(on)
        onGenerateRequested: headerModel.generate()
    }
}
