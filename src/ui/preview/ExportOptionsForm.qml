import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Preview

// The options inside the export-format alert, drawn from its model (set by
// the alert; the form stays empty until then).
Item {
    id: form

    property SubtitleExportOptionsAccessory options: null

    // As tall as the rows shown: a fixed height spread a short form's rows
    // apart and let a long one run under the alert's buttons.
    implicitWidth: 340
    implicitHeight: rows.implicitHeight

    onOptionsChanged: prompt.attach(options)

    ExportTimecodePrompt {
        id: prompt
    }

    ColumnLayout {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 6
        visible: form.options !== null

        Label {
            text: form.options?.formatHeading ?? ""
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Skin.bodyInk
        }
        ComboBox {
            objectName: "formatPicker"
            Layout.preferredWidth: 340
            model: form.options?.formatTitles ?? []
            currentIndex: form.options?.selectedIndex ?? -1
            onActivated: index => form.options.selectedIndex = index
        }
        RowLayout {
            objectName: "timePositionRow"
            Layout.preferredWidth: 340
            spacing: 6
            visible: form.options?.timePositionRowVisible ?? false

            Label {
                text: form.options?.timePositionHeading ?? ""
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Skin.bodyInk
            }
            Label {
                objectName: "timePositionLabel"
                text: form.options?.timePositionLabel ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Skin.bodyInkSoft
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "modifyButton"
                text: form.options?.modifyButtonTitle ?? ""
                flat: true
                // A flat button and a checkbox write in windowText: the
                // skin's ink, so they read on the dark skin's sheet.
                palette.windowText: Skin.bodyInk
                onClicked: form.options.modifyTimePosition()
            }
        }
        CheckBox {
            objectName: "embedMediaCheckbox"
            visible: form.options?.embedMediaCheckboxVisible ?? false
            text: form.options?.embedMediaTitle ?? ""
            font.pixelSize: 11
            palette.windowText: Skin.bodyInk
            checked: form.options?.embedMediaChecked ?? false
            onToggled: form.options.embedMediaChecked = checked
        }
        Label {
            objectName: "embedMediaHint"
            visible: form.options?.embedMediaHintVisible ?? false
            text: form.options?.embedMediaHint ?? ""
            font.pixelSize: 10
            color: Skin.bodyInkSoft
        }
    }

    Dialog {
        objectName: "timecodeDialog"
        modal: true
        visible: prompt.showing
        anchors.centerIn: Overlay.overlay
        title: prompt.message
        closePolicy: Popup.NoAutoClose
        onAboutToShow: field.text = prompt.text

        ColumnLayout {
            spacing: 8
            Label {
                objectName: "informativeText"
                text: prompt.informativeText
                textFormat: Text.PlainText
            }
            TextField {
                id: field
                objectName: "timecodeField"
                Accessible.name: placeholderText
                Layout.preferredWidth: 300
                Layout.preferredHeight: 24
                placeholderText: prompt.placeholder
                font.family: Skin.monospaceFamily
                text: prompt.text
                onAccepted: prompt.answer(0, text)
            }
            RowLayout {
                spacing: 6
                Button {
                    text: prompt.buttons.length > 0 ? prompt.buttons[0] : ""
                    highlighted: true
                    onClicked: prompt.answer(0, field.text)
                }
                Button {
                    text: prompt.buttons.length > 1 ? prompt.buttons[1] : ""
                    onClicked: prompt.answer(1, field.text)
                }
                Button {
                    text: prompt.buttons.length > 2 ? prompt.buttons[2] : ""
                    onClicked: prompt.answer(2, field.text)
                }
            }
        }
    }
}
