pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Editor

// One colour attribute of the selected characters: its name, the current
// colour's chip, an optional switch (own value or the whole line's), ten
// swatches and the colour-panel button. The row reads `selection` and `isOn`
// and reports changes through `selectionEdited` and `isOnEdited`.
Column {
    id: row

    property string title
    property color ink: Skin.bodyInk
    property color selection: "white"
    property bool hasSwitch: false
    property bool isOn: false

    signal selectionEdited(color color)
    signal isOnEdited(bool on)

    spacing: 6

    CharStyleColorRowModel {
        id: rowModel
        title: row.title
        selection: row.selection
        hasSwitch: row.hasSwitch
        isOn: row.isOn
        onSelectionEdited: color => row.selectionEdited(color)
        onIsOnEdited: on => row.isOnEdited(on)
    }

    Row {
        spacing: 8
        height: 20

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: row.ink
        }

        Rectangle {
            objectName: "chip"
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 4
            color: row.selection
            opacity: rowModel.chipOpacity
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: "transparent"
                border.width: 0.6
                border.color: Qt.rgba(0, 0, 0, 0.18)
            }
        }

        Item {
            id: toggle
            objectName: "switch"
            visible: row.hasSwitch
            anchors.verticalCenter: parent.verticalCenter
            width: track.width + 6 + caption.implicitWidth
            height: 20

            Rectangle {
                id: track
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 16
                radius: 8
                color: row.isOn ? Skin.accent : Qt.rgba(row.ink.r, row.ink.g, row.ink.b, 0.22 * row.ink.a)
                Rectangle {
                    width: 12
                    height: 12
                    radius: 6
                    y: 2
                    x: row.isOn ? track.width - width - 2 : 2
                    color: "white"
                    border.width: 0.5
                    border.color: Qt.rgba(0, 0, 0, 0.2)
                }
            }
            Text {
                id: caption
                anchors.left: track.right
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: rowModel.switchCaption
                font.pointSize: 7.875  // 10.5 px at 96 dpi
                color: Qt.rgba(row.ink.r, row.ink.g, row.ink.b, 0.75 * row.ink.a)
            }
            HoverHandler { id: toggleHover }
            ToolTip.visible: toggleHover.hovered
            ToolTip.text: rowModel.switchHelp
            TapHandler { onTapped: rowModel.toggle() }
            Accessible.role: Accessible.CheckBox
            Accessible.name: row.title
            Accessible.description: rowModel.switchHelp
            Accessible.checkable: true
            Accessible.checked: row.isOn
            Accessible.onToggleAction: rowModel.toggle()
            Accessible.onPressAction: rowModel.toggle()
        }
    }

    Grid {
        columns: 6
        columnSpacing: 8
        rowSpacing: 7

        Repeater {
            model: rowModel.swatches
            delegate: Item {
                id: swatch
                required property var modelData
                required property int index
                objectName: "swatch_" + index
                width: 22
                height: 20

                Rectangle {
                    id: dot
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    radius: 10
                    color: swatch.modelData.color
                    border.width: 0.6
                    border.color: Qt.rgba(0, 0, 0, 0.18)
                }
                // The selection ring, 2.5 outside the circle.
                Rectangle {
                    anchors.centerIn: parent
                    width: 27
                    height: 27
                    radius: 13.5
                    color: "transparent"
                    visible: swatch.modelData.ringed
                    border.width: 2
                    border.color: Skin.accent
                }
                HoverHandler { id: swatchHover }
                ToolTip.visible: swatchHover.hovered
                ToolTip.text: swatch.modelData.name
                TapHandler { onTapped: rowModel.chooseSwatch(swatch.index) }
                // Each row has the same ten names: the row's title tells them apart.
                Accessible.role: Accessible.Button
                Accessible.name: row.title + " " + swatch.modelData.name
                Accessible.onPressAction: rowModel.chooseSwatch(swatch.index)
            }
        }

        Item {
            objectName: "paletteButton"
            width: 22
            height: 20
            Symbol {
                anchors.centerIn: parent
                width: 20
                height: 20
                name: "paintpalette.fill"
                size: 13
                color: row.ink
            }
            HoverHandler { id: paletteHover }
            ToolTip.visible: paletteHover.hovered
            ToolTip.text: "打开色轮，自由选色"
            TapHandler { onTapped: rowModel.openColorPanel() }
            Accessible.role: Accessible.Button
            Accessible.name: row.title + " 打开色轮，自由选色"
            Accessible.onPressAction: rowModel.openColorPanel()
        }
    }
}
