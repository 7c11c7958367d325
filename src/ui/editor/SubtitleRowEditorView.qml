import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Editor
import Vorlane.Workbench

// The editing area of one main-track row: the line's text editor, the
// per-character style area and, in bilingual mode, the translation line.
Column {
    id: row

    property ChineseSubtitleReviewView workbench: null
    property string draftId
    property int index: 0
    property bool isSelected: false
    // The per-character style controls shown in the floating panel: the
    // popover of the selected characters. The panel's popup, in its own
    // context, makes it, so this file's components are not bound.
    property Component panelContent: Component {
        CharStylePopover {
            // qmllint disable unqualified
            workbench: row.workbench
            draftId: row.draftId
            offset: model.selectedOffset
            length: model.selectedLength
            // qmllint enable unqualified
        }
    }
    readonly property alias model: model
    readonly property alias textEdit: textEdit
    readonly property alias translationField: translationField
    readonly property bool forest: Skin.skin === "forest"

    spacing: 13

    SubtitleRowEditor {
        id: model
        workbench: row.workbench
        draftId: row.draftId
        index: row.index
        isSelected: row.isSelected
        textEdit: textEdit
    }

    Item {
        id: textHost
        width: row.width
        height: Math.max(24, Math.min(58, Math.max(42, textEdit.contentHeight)))

        Text {
            visible: model.placeholderVisible
            text: "中文字幕"
            font.pixelSize: 16
            font.weight: Font.Medium
            color: row.forest ? Qt.rgba(1, 1, 1, 0.34)
                              : (row.isSelected ? Qt.rgba(1, 1, 1, 0.70) : Qt.rgba(0.10, 0.14, 0.12, 0.48))
        }

        TextEdit {
            id: textEdit
            objectName: "lineTextEdit"
            Accessible.role: Accessible.EditableText
            Accessible.name: "中文字幕"
            // The current line is the selected one for assistive technology.
            Accessible.selected: row.isSelected
            anchors.fill: parent
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            persistentSelection: true
            activeFocusOnTab: true
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: model.editor ? model.editor.textColor : "black"
            selectionColor: model.editor ? model.editor.selectionColor : "lightblue"
            selectedTextColor: model.editor ? model.editor.selectedTextColor : "black"
            Keys.onPressed: event => { event.accepted = model.editor !== null && model.editor.keyPressed(event.key, event.modifiers) }
            onTextChanged: if (model.editor) model.editor.contentsChanged()
            onSelectionStartChanged: if (model.editor) model.editor.selectionChanged()
            onSelectionEndChanged: if (model.editor) model.editor.selectionChanged()
            onActiveFocusChanged: if (model.editor) model.editor.activeFocusChanged()
        }
    }

    // Zero-sized: it only drives the floating panel while the line has
    // selected characters.
    CharStylePanelHost {
        workbench: row.workbench
        isPresented: model.showsPanelHost && model.panelPresented
        content: row.panelContent
        onCloseRequested: model.closePanel()
    }

    Row {
        visible: model.showsSummary
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: model.summaryText
            font.pixelSize: 11
            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
        }
        AbstractButton {
            id: clearButton
            objectName: "clearButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "清除"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            contentItem: Text {
                text: clearButton.text
                font: clearButton.font
                color: Skin.linkInk
            }
            onClicked: model.clearCharStyles()
        }
    }

    Item {
        visible: model.showsTranslation
        width: row.width
        height: visible ? Math.max(translationField.implicitHeight, status.implicitHeight) : 0

        Text {
            id: status
            visible: model.translationStatus.length > 0
            text: model.translationStatus
            font.pixelSize: 14
            font.weight: Font.Medium
            color: row.forest ? "white" : Qt.rgba(0.18, 0.22, 0.28, row.isSelected ? 0.82 : 0.68)
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, row.forest ? 0.42 : 0.08)
        }

        TextArea {
            id: translationField
            objectName: "translationField"
            Accessible.name: "译文"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: staleMark.visible ? staleMark.width + 8 : 0
            // A translation made for an earlier wording stays editable, dimmed.
            opacity: model.translationIsStale ? 0.55 : 1
            padding: 0
            background: null
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            enabled: model.translationHasSlot
            activeFocusOnTab: true
            Keys.onPressed: event => { event.accepted = model.translationKeyPressed(translationField, event.key, event.modifiers) }
            text: model.translationText
            font.pixelSize: 14
            font.weight: Font.Medium
            color: row.forest ? "white" : Qt.rgba(0.10, 0.14, 0.20, 1)
            onTextChanged: model.setTranslation(text)
        }

        // The mark of a translation made for an earlier wording of the line.
        Rectangle {
            id: staleMark
            objectName: "staleTranslationMark"
            visible: model.translationIsStale
            anchors.right: parent.right
            anchors.top: parent.top
            width: markText.implicitWidth + 14
            height: markText.implicitHeight + 4
            radius: height / 2
            color: Qt.alpha(row.forest ? Skin.forestBlush : Skin.warmInk, row.forest ? 0.22 : 0.12)
            Accessible.role: Accessible.StaticText
            Accessible.name: markText.text
            Text {
                id: markText
                anchors.centerIn: parent
                text: model.staleTranslationMark
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: row.forest ? Skin.forestBlush : Skin.warmInk
            }
        }
    }
}
