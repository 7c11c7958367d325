import QtQuick
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Preview

// An effect of the whole block (background, glow): its check box, colour,
// a caption, a value label and the slider, dimmed while the effect is off.
Rectangle {
    id: tile

    property string name
    property string colourLabel
    property string caption
    property string valueLabel
    property StyleFlagBinding flag
    property StyleColorBinding colour
    property real value: 0
    property real from: 0
    property real to: 1
    property real step: 1
    property string accessibilityName
    property color ink: "black"
    property color dimmedInk: "gray"
    readonly property bool on: flag ? flag.value : false

    signal edited(real value)
    signal held(bool pressed)

    radius: 9
    implicitHeight: column.implicitHeight + 16

    Column {
        id: column
        x: 10
        y: 8
        width: tile.width - 20
        spacing: 7

        // The header: check box, colour, caption; the value at its far end.
        Item {
            width: parent.width
            height: 32

            Row {
                spacing: 8
                height: 32
                Row {
                    objectName: "effectCheckBox"
                    spacing: 7
                    height: 30
                    anchors.verticalCenter: parent.verticalCenter
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        name: tile.on ? "checkmark.square.fill" : "square"
                        size: 16
                        color: tile.on ? Skin.accentAlt : tile.dimmedInk
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tile.name
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: tile.ink
                    }
                    TapHandler { onTapped: if (tile.flag) tile.flag.toggle() }
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: tile.name
                    Accessible.checkable: true
                    Accessible.checked: tile.on
                    Accessible.onToggleAction: if (tile.flag) tile.flag.toggle()
                    Accessible.onPressAction: if (tile.flag) tile.flag.toggle()
                }
                StableSubtitleColorPicker {
                    width: 32
                    height: 32
                    selection: tile.colour ? tile.colour.value : "white"
                    effectEnabled: tile.on
                    effectLabel: tile.colourLabel
                    onSelectionEdited: color => { if (tile.colour) tile.colour.set(color) }
                    onEnabledEdited: enabled => { if (tile.flag) tile.flag.set(enabled) }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.caption.length > 0
                    text: tile.caption
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: tile.dimmedInk
                }
            }
            Text {
                objectName: "valueLabel"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: tile.valueLabel
                font.pointSize: 7.875  // 10.5 px at 96 dpi
                font.weight: Font.DemiBold
                font.family: Skin.monospaceFamily
                color: tile.dimmedInk
            }
        }
        SegmentedLevelSlider {
            id: slider
            objectName: "slider"
            width: parent.width
            enabled: tile.on
            opacity: tile.on ? 1 : 0.42
            from: tile.from
            to: tile.to
            step: tile.step
            segmentCount: 30
            accessibilityName: tile.accessibilityName
            value: tile.value
            onPressedChanged: tile.held(pressed)
            onEdited: next => {
                tile.edited(next)
                slider.value = Qt.binding(() => tile.value)
            }
        }
    }
}
