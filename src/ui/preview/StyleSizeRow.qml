import QtQuick
import Vorlane.Appearance
import Vorlane.Controls

// "字号" and its value, a stepped slider, and − / + buttons stepping by 2.
// The row shows `value`; every change goes out through the three signals.
Row {
    id: row

    property string label: "字号"
    property int value: 0
    property real minimum: 8
    property real maximum: 200
    property color ink: "black"
    property real sliderWidth: 140

    signal edited(real value)
    signal stepped(int direction)
    signal held(bool pressed)

    spacing: 6
    height: 38

    Text {
        objectName: "sizeLabel"
        anchors.verticalCenter: parent.verticalCenter
        width: 88
        text: row.label + "  " + row.value
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: row.ink
    }
    SegmentedLevelSlider {
        id: slider
        objectName: "slider"
        width: row.sliderWidth
        from: row.minimum
        to: row.maximum
        step: 1
        segmentCount: 30
        accessibilityName: row.label
        value: row.value
        onEdited: next => {
            row.edited(next)
            slider.value = Qt.binding(() => row.value)
        }
        onPressedChanged: row.held(pressed)
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Item {
            objectName: "minusButton"
            width: 22
            height: 22
            Symbol { anchors.centerIn: parent; name: "minus"; size: 11; color: row.ink }
            TapHandler { onTapped: row.stepped(-1) }
            Accessible.role: Accessible.Button
            Accessible.name: "减小" + row.label
            Accessible.onPressAction: row.stepped(-1)
        }
        Item {
            objectName: "plusButton"
            width: 22
            height: 22
            Symbol { anchors.centerIn: parent; name: "plus"; size: 11; color: row.ink }
            TapHandler { onTapped: row.stepped(1) }
            Accessible.role: Accessible.Button
            Accessible.name: "增大" + row.label
            Accessible.onPressAction: row.stepped(1)
        }
    }
}
