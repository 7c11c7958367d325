import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Workbench

// The batch-replace dialog: an in-window modal of 560 × 438 over its
// model. Escape cancels; Return means "全部替换" while it is enabled.
Dialog {
    id: dialog

    // Null once the dialog has answered and its model is gone.
    required property FindReplaceDialogModel model

    modal: true
    width: 560
    height: 438
    padding: 0
    topPadding: 0
    bottomPadding: 0
    closePolicy: Popup.CloseOnEscape
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    // Escape, or any other way of closing, without an answer is a cancel.
    onClosed: if (dialog.model) dialog.model.cancel()

    // Closes once answered (or once the model is gone).
    readonly property bool answered: model ? model.answered : true
    onAnsweredChanged: if (dialog.answered) dialog.close()

    background: FindReplaceDialogSurface {}

    component FieldRow: RowLayout {
        id: row

        required property string label
        required property string placeholder
        required property string text
        property bool wantsFocus: false
        property alias field: input
        signal edited(string text)
        signal focused()
        signal accepted()
        signal escaped()

        onWantsFocusChanged: if (row.wantsFocus) input.forceActiveFocus()

        spacing: 12

        Text {
            text: row.label
            font: Skin.font(13, 600)
            color: FindReplaceDialogLook.primaryInk(Skin.skin)
            Layout.preferredWidth: 68
            horizontalAlignment: Text.AlignLeft
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 38
            radius: 9
            color: FindReplaceDialogLook.fieldFill(Skin.skin)
            border.color: FindReplaceDialogLook.fieldBorder(Skin.skin, input.activeFocus)
            border.width: FindReplaceDialogLook.borderWidth(input.activeFocus)

            Text {
                anchors.fill: parent
                anchors.leftMargin: 13
                anchors.rightMargin: 13
                verticalAlignment: Text.AlignVCenter
                visible: input.text.length === 0
                text: row.placeholder
                font: Skin.font(14, 500)
                color: FindReplaceDialogLook.placeholderInk(Skin.skin)
            }

            TextInput {
                id: input
                objectName: row.objectName + "Input"
                Accessible.role: Accessible.EditableText
                Accessible.name: row.label
                anchors.fill: parent
                anchors.leftMargin: 13
                anchors.rightMargin: 13
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                text: row.text
                font: Skin.font(14, 500)
                color: FindReplaceDialogLook.primaryInk(Skin.skin)
                selectByMouse: true
                onTextEdited: row.edited(input.text)
                onActiveFocusChanged: if (input.activeFocus) row.focused()
                onAccepted: row.accepted()
                Keys.onEscapePressed: row.escaped()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The application icon's place (the artwork is optional).
        Item {
            Layout.fillWidth: true
            Layout.topMargin: 28
            Layout.preferredHeight: 68
        }

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            Layout.topMargin: 16
            text: "查找并替换字幕文字"
            font: Skin.font(21, 700)
            color: FindReplaceDialogLook.primaryInk(Skin.skin)
        }

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            Layout.topMargin: 7
            text: "在全部字幕中查找同一段文字，并一次替换所有结果。"
            font: Skin.font(13.5, 500)
            color: FindReplaceDialogLook.secondaryInk(Skin.skin)
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 34
            Layout.rightMargin: 34
            Layout.topMargin: 22
            Layout.preferredHeight: fields.implicitHeight + 32
            radius: 14
            color: FindReplaceDialogLook.cardFill(Skin.skin)
            border.color: FindReplaceDialogLook.cardBorder(Skin.skin)
            border.width: 1

            ColumnLayout {
                id: fields
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                FieldRow {
                    objectName: "find"
                    Layout.fillWidth: true
                    label: "查找内容"
                    placeholder: "例如：沃尔兰"
                    text: dialog.model ? dialog.model.find : ""
                    wantsFocus: dialog.model ? dialog.model.focusedField === FindReplaceDialogModel.FindField : false
                    onEdited: edited => { if (dialog.model) dialog.model.find = edited; }
                    onFocused: if (dialog.model) dialog.model.focusedField = FindReplaceDialogModel.FindField
                    onAccepted: if (dialog.model) dialog.model.replace(false)
                    onEscaped: if (dialog.model) dialog.model.cancel()
                }

                FieldRow {
                    objectName: "replacement"
                    Layout.fillWidth: true
                    label: "替换为"
                    placeholder: "例如：Vorlane"
                    text: dialog.model ? dialog.model.replacement : ""
                    wantsFocus: dialog.model ? dialog.model.focusedField === FindReplaceDialogModel.ReplacementField : false
                    onEdited: edited => { if (dialog.model) dialog.model.replacement = edited; }
                    onFocused: if (dialog.model) dialog.model.focusedField = FindReplaceDialogModel.ReplacementField
                    onAccepted: if (dialog.model) dialog.model.replace(false)
                    onEscaped: if (dialog.model) dialog.model.cancel()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 34
            Layout.rightMargin: 34
            Layout.topMargin: 18
            Layout.bottomMargin: 26
            spacing: 10

            FindReplaceDialogButtonStyle {
                objectName: "cancelButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "取消"
                kind: FindReplaceDialogButtonSurface.Cancel
                onClicked: if (dialog.model) dialog.model.cancel()
            }

            FindReplaceDialogButtonStyle {
                objectName: "learnButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "替换并加入词库"
                kind: FindReplaceDialogButtonSurface.Secondary
                enabled: dialog.model ? dialog.model.canReplace : false
                onClicked: if (dialog.model) dialog.model.replace(true)
            }

            FindReplaceDialogButtonStyle {
                objectName: "replaceButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "全部替换"
                kind: FindReplaceDialogButtonSurface.Primary
                enabled: dialog.model ? dialog.model.canReplace : false
                onClicked: if (dialog.model) dialog.model.replace(false)
            }
        }

        Item { Layout.fillHeight: true }
    }
}
