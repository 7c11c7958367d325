import QtQuick
import Vorlane.Appearance
import Vorlane.Timeline

// The transport bar's seek slider. The caller feeds `value` from the clock
// and `duration` (at least 0.01); a press or drag reports editing(true) and
// the time under the pointer, the release editing(false).
Item {
    id: slider

    property real value: 0
    property real duration: 0.01

    signal seek(real time)
    signal editingChanged(bool editing)

    readonly property real usableWidth: SeekSliderGeometry.usableWidth(width)
    readonly property real fraction: SeekSliderGeometry.fraction(value, duration)
    readonly property color progressColor: SeekSliderGeometry.progressColor(Skin.skin)

    implicitWidth: SeekSliderGeometry.minimumWidth
    implicitHeight: SeekSliderGeometry.height

    Rectangle {
        x: SeekSliderGeometry.inset
        anchors.verticalCenter: parent.verticalCenter
        width: slider.usableWidth
        height: SeekSliderGeometry.trackHeight
        radius: height / 2
        color: SeekSliderGeometry.trackColor(Skin.skin)
    }

    Rectangle {
        x: SeekSliderGeometry.inset
        anchors.verticalCenter: parent.verticalCenter
        width: slider.fraction * slider.usableWidth
        height: SeekSliderGeometry.trackHeight
        radius: height / 2
        color: slider.progressColor
    }

    Rectangle {
        objectName: "knob"
        x: slider.fraction * slider.usableWidth + SeekSliderGeometry.inset - SeekSliderGeometry.knobSize / 2
        anchors.verticalCenter: parent.verticalCenter
        width: SeekSliderGeometry.knobSize
        height: SeekSliderGeometry.knobSize
        radius: width / 2
        color: slider.progressColor
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => {
            slider.editingChanged(true);
            slider.seek(SeekSliderGeometry.seekTime(mouse.x, slider.width, slider.duration));
        }
        onPositionChanged: mouse => {
            slider.editingChanged(true);
            slider.seek(SeekSliderGeometry.seekTime(mouse.x, slider.width, slider.duration));
        }
        onReleased: slider.editingChanged(false)
        onCanceled: slider.editingChanged(false)
    }

    // The one accessible element: assistive tools read its value, range and
    // step as numbers (whole seconds), and "75 秒" as its description.
    Item {
        objectName: "accessibleSlider"
        anchors.fill: parent

        readonly property real value: SeekSliderGeometry.accessibleSeconds(slider.value)
        readonly property real minimumValue: 0
        readonly property real maximumValue: SeekSliderGeometry.accessibleSeconds(slider.duration)
        readonly property real stepSize: 1

        Accessible.role: Accessible.Slider
        Accessible.name: "播放进度"
        Accessible.description: SeekSliderGeometry.accessibilityValue(slider.value)
        Accessible.onIncreaseAction: slider.seek(SeekSliderGeometry.adjusted(slider.value, 1, slider.duration))
        Accessible.onDecreaseAction: slider.seek(SeekSliderGeometry.adjusted(slider.value, -1, slider.duration))
    }
}
