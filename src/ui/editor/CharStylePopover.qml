pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Editor

// The content of the floating character-style panel for one selected range
// of one line: size, font, fill, outline and glow, and "恢复". Everything it
// shows comes from the workbench; every change goes back to its setters.
Item {
    id: popover

    property QtObject workbench
    property string draftId
    property int offset: 0
    property int length: 0

    implicitWidth: 280
    implicitHeight: content.implicitHeight + 20

    CharStylePopoverModel {
        id: model
        workbench: popover.workbench
        draftId: popover.draftId
        offset: popover.offset
        length: popover.length
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: model.background
    }
    // The line's outer edge meets the card's edge.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 0.4
        radius: 11.6
        color: "transparent"
        border.width: 0.8
        border.color: model.border
    }

    Column {
        id: content
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8

        Row {
            width: parent.width
            height: 22
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "单字样式"
                font.pointSize: 9.375  // 12.5 px at 96 dpi
                font.bold: true
                color: model.titleInk
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: model.countLabel
                font.pixelSize: 11
                font.weight: Font.Medium
                color: model.bodyInk
            }
            Item {
                width: Math.max(0, parent.width - x - restoreButton.width)
                height: 1
            }
            Rectangle {
                id: restoreButton
                objectName: "restoreButton"
                width: restoreLabel.implicitWidth + 18
                height: 22
                radius: 11
                color: Qt.rgba(model.titleInk.r, model.titleInk.g, model.titleInk.b, 0.08)
                Text {
                    id: restoreLabel
                    anchors.centerIn: parent
                    text: "恢复"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: model.bodyInk
                }
                HoverHandler { id: restoreHover }
                ToolTip.visible: restoreHover.hovered
                ToolTip.text: "这几个字恢复成整条字幕的样式"
                TapHandler { onTapped: model.restore() }
                Accessible.role: Accessible.Button
                Accessible.name: "恢复"
                Accessible.description: ToolTip.text
                Accessible.onPressAction: model.restore()
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Qt.rgba(model.bodyInk.r, model.bodyInk.g, model.bodyInk.b, 0.25)
            opacity: 0.5
        }

        ScrollView {
            width: parent.width
            height: 196
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            contentWidth: availableWidth

            Column {
                width: parent.width - 14
                spacing: 12
                bottomPadding: 4

                Row {
                    spacing: 6
                    height: 26
                    Text {
                        objectName: "sizeLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 52
                        text: model.sizeLabel
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: model.bodyInk
                    }
                    SegmentedLevelSlider {
                        id: sizeSlider
                        objectName: "sizeSlider"
                        width: 118
                        height: 26
                        from: 8
                        to: 200
                        step: 1
                        segmentCount: 30
                        accessibilityName: "字号"
                        value: model.size
                        onEdited: points => {
                            model.setSize(points)
                            sizeSlider.value = Qt.binding(() => model.size)
                        }
                    }
                    Item {
                        objectName: "minusButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        Symbol { anchors.centerIn: parent; name: "minus"; size: 10; color: model.bodyInk }
                        TapHandler { onTapped: model.stepSize(-1) }
                        Accessible.role: Accessible.Button
                        Accessible.name: "减小字号"
                        Accessible.onPressAction: model.stepSize(-1)
                    }
                    Item {
                        objectName: "plusButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        Symbol { anchors.centerIn: parent; name: "plus"; size: 10; color: model.bodyInk }
                        TapHandler { onTapped: model.stepSize(1) }
                        Accessible.role: Accessible.Button
                        Accessible.name: "增大字号"
                        Accessible.onPressAction: model.stepSize(1)
                    }
                }

                Row {
                    spacing: 8
                    height: 26
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "字体"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: model.bodyInk
                    }
                    GreenSelectionMenu {
                        objectName: "fontMenu"
                        title: model.fontTitle
                        maximumWidth: 150
                        options: model.fontOptions
                        labelHeight: 26
                        labelFontSize: 12
                        optionFontNames: model.optionFontNames
                        onSelected: option => model.chooseFont(option)
                    }
                }

                CharStyleColorRow {
                    objectName: "colorRow"
                    title: "颜色"
                    ink: model.bodyInk
                    selection: model.color
                    onSelectionEdited: color => model.applyColor(color)
                }
                CharStyleColorRow {
                    objectName: "strokeRow"
                    title: "描边"
                    ink: model.bodyInk
                    selection: model.strokeColor
                    hasSwitch: true
                    isOn: model.strokeOn
                    onSelectionEdited: color => model.applyStrokeColor(color)
                    onIsOnEdited: on => model.setStroke(on)
                }
                CharStyleColorRow {
                    objectName: "glowRow"
                    title: "发光"
                    ink: model.bodyInk
                    selection: model.glowColor
                    hasSwitch: true
                    isOn: model.glowOn
                    onSelectionEdited: color => model.applyGlowColor(color)
                    onIsOnEdited: on => model.setGlow(on)
                }

                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "背景板只能整条字幕设置，请到右侧“字幕样式”里调"
                    font.pointSize: 7.875  // 10.5 px at 96 dpi
                    color: Qt.rgba(model.bodyInk.r, model.bodyInk.g, model.bodyInk.b, 0.8 * model.bodyInk.a)
                }
            }
        }
    }
}
