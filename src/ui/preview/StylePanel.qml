pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Preview

// The inspector's style tab: the scope chips (all lines or the selected
// ones) with their note, the templates/custom switch and the page of the
// mode. Everything it shows and does is the panel model's.
Item {
    id: panel

    property QtObject session
    property QtObject workbench
    // The canvas whose block the position presets place (the workbench's
    // style canvas, given by whoever makes the panel).
    property PreviewCanvasView canvas: PreviewCanvasView {}
    property bool portraitCanvas: false
    property real landscapeCanvasHeight: 520
    readonly property alias model: panelModel

    implicitWidth: 360
    implicitHeight: panelModel.panelHeight

    StylePanelModel {
        id: panelModel
        session: panel.session
        workbench: panel.workbench
        portraitCanvas: panel.portraitCanvas
        landscapeCanvasHeight: panel.landscapeCanvasHeight
    }

    Column {
        id: content
        x: panelModel.panelPadding
        y: panelModel.panelPadding
        width: panel.width - 2 * panelModel.panelPadding
        height: panel.height - 2 * panelModel.panelPadding
        spacing: 12

        Column {
            id: scope
            width: parent.width
            spacing: 8

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                ReviewChipButtonStyle {
                    id: allChip
                    objectName: "allChip"
                    text: "全部字幕"
                    selected: panelModel.scopeAll
                    contentItem: Text {
                        width: 92
                        text: "全部字幕"
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: allChip.look.label
                    }
                    onClicked: panelModel.chooseScopeAll()
                }
                ReviewChipButtonStyle {
                    id: selectionChip
                    objectName: "selectionChip"
                    text: panelModel.selectionChipLabel
                    selected: !panelModel.scopeAll
                    enabled: panelModel.selectionChipEnabled
                    opacity: enabled ? 1 : 0.5
                    ToolTip.visible: selectionHover.hovered
                    ToolTip.text: panelModel.selectionChipTooltip
                    HoverHandler { id: selectionHover }
                    contentItem: Text {
                        width: 92
                        text: panelModel.selectionChipLabel
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: selectionChip.look.label
                    }
                    onClicked: panelModel.chooseScopeSelected()
                }
            }

            Row {
                visible: panelModel.showsNote
                width: parent.width
                spacing: 8
                Text {
                    objectName: "note"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (resetButton.visible ? resetButton.width + 8 : 0)
                    elide: Text.ElideRight
                    text: panelModel.note
                    font.pixelSize: 12
                    color: panelModel.dimmedInk
                }
                ReviewChipButtonStyle {
                    id: resetButton
                    objectName: "resetButton"
                    visible: panelModel.showsResetButton
                    text: "恢复为全局样式"
                    onClicked: panelModel.resetToGlobalStyle()
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            StyleModeSwitch {
                objectName: "modeSwitch"
                selection: panelModel.mode
                onEdited: mode => panelModel.mode = mode
            }
        }

        ScrollView {
            id: pages
            width: parent.width
            height: Math.max(0, content.height - y)
            clip: true
            contentWidth: availableWidth
            ScrollBar.vertical: SlimScroller {}

            Column {
                width: pages.availableWidth
                Grid {
                    id: gallery
                    objectName: "gallery"
                    visible: panelModel.mode !== "custom"
                    width: parent.width
                    columns: 2
                    columnSpacing: 10
                    rowSpacing: 10
                    topPadding: 2
                    bottomPadding: 2
                    readonly property real cellWidth: Math.max(10, (width - 10) / 2)
                    Repeater {
                        model: panelModel.templates
                        delegate: StyleTemplateCard {
                            required property var modelData
                            objectName: "template_" + modelData.id
                            width: gallery.cellWidth
                            card: modelData
                            backdropTop: panelModel.cardTop
                            backdropBottom: panelModel.cardBottom
                            onClicked: panelModel.applyTemplate(modelData.id)
                        }
                    }
                }
                StyleCustomPage {
                    objectName: "customPage"
                    visible: panelModel.mode === "custom"
                    width: parent.width
                    model: panelModel
                    canvas: panel.canvas
                    portraitCanvas: panel.portraitCanvas
                }
            }
        }
    }
}
