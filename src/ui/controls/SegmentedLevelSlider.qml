pragma ComponentBehavior: Bound
import QtQuick
import Vorlane.Appearance
import Vorlane.Controls

// A stepped slider drawn as a row of ticks with a knob, 38 high: a drag
// anywhere sets the value on the step grid; the accessibility actions step it.
// `value` is written by the control; `edited` reports each change.
Item {
    id: slider

    property real value: 0
    property real from: 0
    property real to: 1
    property real step: 0.1
    property int segmentCount: 6
    property string accessibilityName

    signal edited(real value)
    // Held from press to release: what brackets a drag into one undo step.
    readonly property alias pressed: area.pressed

    readonly property int lastLitTick: StyleControls.sliderLastLitTick(value, from, to, segmentCount)

    implicitHeight: 38
    implicitWidth: 200

    function setValue(next) {
        if (next === value) return
        value = next
        edited(next)
    }

    Accessible.role: Accessible.Slider
    Accessible.name: accessibilityName
    Accessible.description: StyleControls.sliderAccessibilityValue(value)
    Accessible.onIncreaseAction: setValue(StyleControls.sliderIncrement(value, to, step))
    Accessible.onDecreaseAction: setValue(StyleControls.sliderDecrement(value, from, step))

    Row {
        x: 11
        width: slider.width - 22
        height: slider.height
        Repeater {
            model: slider.segmentCount
            delegate: Item {
                id: tick
                required property int index
                width: (slider.width - 22) / slider.segmentCount
                height: slider.height
                Rectangle {
                    anchors.centerIn: parent
                    width: 2.5
                    height: 15
                    radius: 1.25
                    color: tick.index <= slider.lastLitTick
                        ? (Skin.dark ? Qt.rgba(Skin.accentAlt.r, Skin.accentAlt.g, Skin.accentAlt.b, 0.6)
                                     : Qt.rgba(0.38, 0.44, 0.54, 0.6))
                        : (Skin.dark ? Qt.rgba(1, 1, 1, 0.18)
                                     : Qt.rgba(Skin.titleInk.r, Skin.titleInk.g, Skin.titleInk.b, 0.2))
                }
            }
        }
    }

    // The knob follows the exact value, not the lit tick.
    ControlSurface {
        id: knob
        width: 4 + 2 * shadowMargin
        height: 25 + 2 * shadowMargin
        radius: -1
        x: StyleControls.sliderKnobX(slider.value, slider.from, slider.to, slider.width) - width / 2
        y: (slider.height - height) / 2
        fill: Skin.dark ? Skin.accentAlt : Qt.rgba(0.3, 0.36, 0.46, 1)
        shadow: ({ color: Qt.rgba(Skin.accentAlt.r, Skin.accentAlt.g, Skin.accentAlt.b, Skin.dark ? 0.3 : 0.22),
                   radius: 4, offsetY: 2 })
    }

    MouseArea {
        id: area
        anchors.fill: parent
        preventStealing: true
        function drag(x) {
            slider.setValue(StyleControls.sliderDragValue(x, slider.width, slider.from, slider.to, slider.step))
        }
        onPressed: mouse => drag(mouse.x)
        onPositionChanged: mouse => drag(mouse.x)
    }
}
