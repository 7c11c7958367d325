import QtQuick
import Vorlane.Appearance
import Vorlane.Preview

// The review button and a running translation's progress line; without
// `showsControl` an empty area 1 × 52 that keeps the bar's height. The
// review workbench comes from the owner as `reviewSheet` (an item made while
// the sheet is shown, given `session`), which signals `closed` when the
// workbench is no longer presented.
Item {
    id: actions

    property alias session: buttons.session
    property alias showsControl: buttons.showsControl
    property Component reviewSheet: null
    readonly property alias showingChineseReview: buttons.showingChineseReview
    readonly property PreviewActionButtonsModel model: buttons

    implicitWidth: buttons.showsControl ? row.implicitWidth : 1
    implicitHeight: buttons.showsControl ? row.implicitHeight : 52

    PreviewActionButtonsModel { id: buttons }

    Row {
        id: row
        visible: buttons.showsControl
        spacing: 12

        PrimaryButtonStyle {
            objectName: "reviewButton"
            text: "校对"
            Accessible.name: "校对"
            labelTracking: 1.6
            strongLabel: true
            quietUntilPressed: true
            fixedWidth: 132
            fixedHeight: 46
            fontSize: 15
            onClicked: buttons.openChineseReview()
        }

        Text {
            objectName: "translationProgress"
            visible: buttons.showsTranslationProgress
            anchors.verticalCenter: parent.verticalCenter
            text: buttons.translationProgressText
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            font: Skin.font(12.5, 600)
            color: Qt.alpha(Skin.bodyInk, 0.96)
        }
    }

    Loader {
        id: sheet
        active: buttons.showingChineseReview && actions.reviewSheet !== null
        sourceComponent: actions.reviewSheet
        onLoaded: buttons.attachSheet(sheet.item)
    }
}
