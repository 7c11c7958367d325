import QtQuick
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Preview

// A fill or outline row: its check box, the label and the colour control,
// bound to one flag and one colour of the scoped style.
Row {
    id: row

    property string label
    property StylePanelModel model
    property StyleFlagBinding flag
    property StyleColorBinding colour
    property color ink: "black"
    property color dimmedInk: "gray"
    readonly property bool on: flag ? flag.value : false

    spacing: 7
    height: 32

    Rectangle {
        objectName: "checkBox"
        anchors.verticalCenter: parent.verticalCenter
        width: 17
        height: 17
        radius: 3
        color: row.on ? Skin.accentAlt : Qt.rgba(1, 1, 1, Skin.dark ? 0.1 : 0.42)
        border.width: 1.2
        border.color: row.on ? Qt.rgba(1, 1, 1, 0.58)
                             : Qt.rgba(row.dimmedInk.r, row.dimmedInk.g, row.dimmedInk.b, 0.82 * row.dimmedInk.a)
        Symbol { anchors.centerIn: parent; visible: row.on; name: "checkmark"; size: 10; color: "white" }
        Accessible.role: Accessible.CheckBox
        Accessible.name: row.model ? row.model.checkBoxAccessibleName(row.label, row.on) : ""
        TapHandler { onTapped: if (row.flag) row.flag.toggle() }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: row.on ? row.ink : row.dimmedInk
    }
    StableSubtitleColorPicker {
        objectName: "picker"
        width: 32
        height: 32
        selection: row.colour ? row.colour.value : "white"
        effectEnabled: row.on
        effectLabel: row.label
        readonly property string tooltip: row.model ? row.model.colorTooltip(row.label, row.on) : ""
        onSelectionEdited: color => { if (row.colour) row.colour.set(color) }
        onEnabledEdited: enabled => { if (row.flag) row.flag.set(enabled) }
    }
}
