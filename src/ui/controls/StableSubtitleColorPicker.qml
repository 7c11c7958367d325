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
            ControlSurface {
                anchors.fill: parent
                anchors.margins: -shadowMargin
                radius: 7
                fill: Qt.rgba(picker.selection.r, picker.selection.g, picker.selection.b, 0.82)
                fillEnd: picker.selection
                gloss: Qt.rgba(1, 1, 1, 0.42)
                border: Qt.rgba(1, 1, 1, 0.7)
                borderWidth: 0.8
                shadow: ({ color: Qt.rgba(picker.selection.r, picker.selection.g, picker.selection.b,
                                          Skin.dark ? 0.3 : 0.2), radius: 3, offsetY: 2 })
                secondShadow: ({ color: Qt.rgba(0, 0, 0, 0.2), radius: 2, offsetY: 1 })
            }
            ControlSurface {
                objectName: "strike"
                visible: !picker.effectEnabled
                anchors.centerIn: parent
                width: 25 + 2 * shadowMargin
                height: 2 + 2 * shadowMargin
                radius: -1
                rotation: -38
                fill: Qt.rgba(Skin.warmInk.r, Skin.warmInk.g, Skin.warmInk.b, 0.96)
                shadow: ({ color: Qt.rgba(0, 0, 0, 0.18), radius: 1, offsetY: 1 })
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
        background: Item {
            ControlSurface {
                anchors.fill: parent
                anchors.margins: -shadowMargin
                radius: 10
                fill: Skin.panelFillColor
                border: Skin.hairline
                shadow: ({ color: Skin.shadow, radius: 8, offsetY: 3 })
            }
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
                        contentItem: Item {
                            ControlSurface {
                                anchors.centerIn: parent
                                width: 20 + 2 * shadowMargin
                                height: 20 + 2 * shadowMargin
                                radius: -1
                                fill: cell.modelData.color
                                border: Qt.rgba(1, 1, 1, 0.72)
                                borderWidth: 0.8
                                shadow: ({ color: Qt.rgba(cell.modelData.color.r, cell.modelData.color.g,
                                                          cell.modelData.color.b, 0.3), radius: 2, offsetY: 1 })
                            }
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
                Accessible.name: "打开色轮，自由选色"
                Accessible.description: ToolTip.text
                onClicked: pickerModel.openColorPanel()
                contentItem: Row {
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "paintpalette.fill"
                        size: 12
                        color: Skin.titleInk
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "打开色轮，自由选色"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Skin.titleInk
                    }
                }
            }
        }
    }
}
