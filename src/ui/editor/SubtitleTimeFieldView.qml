pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Editor

// One time of a row header: the typed text in a small box, committed on
// Return or when the box loses the focus, and two buttons stepping 0.1 s.
// `seconds` is the bound value; `written` carries the value to store.
Row {
    id: field

    property string label
    // What a screen reader calls the box; the row's label is empty.
    property string accessibleName: label
    property real seconds: 0
    property real maximum: 0
    property bool isSelected: false
    readonly property alias model: timeModel
    readonly property alias input: input

    signal written(real seconds)

    spacing: 5

    SubtitleTimeFieldModel {
        id: timeModel
        seconds: field.seconds
        maximum: field.maximum
        focused: input.activeFocus
        onWriteRequested: value => field.written(value)
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: field.label.length > 0
        text: field.label
        font.pixelSize: 11
        font.bold: true
        color: Skin.bodyInk
    }

    TextField {
        id: input
        Accessible.name: field.accessibleName.length > 0 ? field.accessibleName : placeholderText
        anchors.verticalCenter: parent.verticalCenter
        width: 92
        height: 28
        padding: 4
        text: timeModel.text
        placeholderText: "00:00.0"
        font.family: Skin.monospaceFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        horizontalAlignment: TextInput.AlignHCenter
        color: Skin.dark ? "white" : (field.isSelected ? Qt.rgba(0.10, 0.14, 0.20, 1) : Qt.rgba(0.16, 0.16, 0.16, 1))
        background: Rectangle {
            radius: 6
            color: Skin.dark ? Qt.rgba(1, 1, 1, input.activeFocus ? 0.16 : (field.isSelected ? 0.12 : 0.07))
                             : Qt.rgba(1, 1, 1, input.activeFocus ? 0.96 : (field.isSelected ? 0.86 : 0.62))
            border.width: 1
            border.color: input.activeFocus ? Skin.accent
                                            : Qt.rgba(Skin.hairline.r, Skin.hairline.g, Skin.hairline.b,
                                                      field.isSelected ? 1 : 0.7)
        }
        onTextEdited: timeModel.setTypedText(input.text)
        onAccepted: timeModel.commitEditing()
    }

    Repeater {
        model: [{symbol: "minus.circle", help: timeModel.minusHelp, by: -0.1},
                {symbol: "plus.circle", help: timeModel.plusHelp, by: 0.1}]
        AbstractButton {
            id: stepButton
            required property var modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            width: 22
            height: 24
            ToolTip.text: stepButton.modelData.help
            Accessible.name: field.accessibleName.length > 0 ? field.accessibleName + " " + stepButton.modelData.help
                                                             : stepButton.modelData.help
            ToolTip.visible: stepButton.hovered
            ToolTip.delay: 600
            contentItem: Symbol {
                name: stepButton.modelData.symbol
                size: 15
                color: stepButton.pressed ? Skin.accent : Skin.bodyInkSoft
            }
            onClicked: timeModel.step(stepButton.modelData.by)
        }
    }
}
