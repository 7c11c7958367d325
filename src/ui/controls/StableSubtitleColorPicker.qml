pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Controls

// The colour control of one subtitle effect: a 28 × 28 swatch (struck through
// while the effect is off) opening ten presets and the colour panel. Any
// choice turns the effect on. `selection` and `effectEnabled` are written by
// the control; `selectionEdited` and `enabledEdited` report each change.
Item {
    id: picker

    property color selection: "white"
    property bool effectEnabled: false
    property string effectLabel
    readonly property alias showsPalette: pickerModel.showsPalette

    signal selectionEdited(color color)
    signal enabledEdited(bool enabled)

    implicitWidth: 28
    implicitHeight: 28

    SubtitleColorPickerModel {
        id: pickerModel
        selection: picker.selection
        effectEnabled: picker.effectEnabled
        effectLabel: picker.effectLabel
        onSelectionEdited: color => { picker.selection = color; picker.selectionEdited(color) }
        onEnabledEdited: enabled => { picker.effectEnabled = enabled; picker.enabledEdited(enabled) }
    }

    PreviewFrameArrowButtonStyle {
        id: swatch
        width: 28
        height: 28
        Accessible.name: pickerModel.accessibleName
        Accessible.description: pickerModel.accessibleValue
        onClicked: pickerModel.clickSwatch()
        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                radius: 7
                border.width: 0.8
                border.color: Qt.rgba(1, 1, 1, 0.7)
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: Qt.rgba(picker.selection.r, picker.selection.g, picker.selection.b, 0.82)
                    }
                    GradientStop { position: 1; color: picker.selection }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 7
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.42) }
                    GradientStop { position: 0.5; color: "transparent" }
                }
            }
            Rectangle {
                objectName: "strike"
                visible: !picker.effectEnabled
                anchors.centerIn: parent
                width: 25
                height: 2
                radius: 1
                rotation: -38
                color: Qt.rgba(Skin.warmInk.r, Skin.warmInk.g, Skin.warmInk.b, 0.96)
            }
        }
    }

    Popup {
        id: palette
        y: -height - 6
        x: (picker.width - width) / 2
        width: 184
        padding: 10
        visible: pickerModel.showsPalette
        onClosed: pickerModel.showsPalette = false
        background: Rectangle {
            radius: 10
            color: Skin.panelFillColor
            border.width: 1
            border.color: Skin.hairline
        }
        ColumnLayout {
            spacing: 8
            Text {
                text: pickerModel.paletteTitle
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Skin.titleInk
            }
            Grid {
                columns: 5
                columnSpacing: 7
                rowSpacing: 7
                Repeater {
                    model: pickerModel.palette
                    delegate: AbstractButton {
                        id: cell
                        required property var modelData
                        required property int index
                        width: 22
                        height: 22
                        ToolTip.text: modelData.name
                        ToolTip.visible: hovered
                        hoverEnabled: true
                        Accessible.name: modelData.name
                        onClicked: pickerModel.choosePreset(index)
                        contentItem: Rectangle {
                            width: 20
                            height: 20
                            radius: 10
                            color: cell.modelData.color
                            border.width: 0.8
                            border.color: Qt.rgba(1, 1, 1, 0.72)
                        }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Skin.hairline }
            AbstractButton {
                id: panelButton
                Layout.fillWidth: true
                topPadding: 3
                bottomPadding: 3
                hoverEnabled: true
                ToolTip.text: "打开系统色盘，可使用色轮、滑块或输入颜色值"
                ToolTip.visible: hovered
                onClicked: pickerModel.openColorPanel()
                contentItem: Text {
                    text: "打开色轮，自由选色"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Skin.titleInk
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
