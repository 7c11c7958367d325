import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The scroll bar of every list: set it as both bars of a scroll view
// (ScrollBar.vertical: SlimScroller {} and ScrollBar.horizontal). Shown while
// scrolling or hovered; no track.
ScrollBar {
    id: bar

    readonly property real slimWidth: 8

    implicitWidth: vertical ? slimWidth : 0
    implicitHeight: horizontal ? slimWidth : 0
    padding: 0
    minimumSize: 0
    policy: ScrollBar.AsNeeded
    interactive: true
    hoverEnabled: true
    visible: size < 1.0

    background: Item {}

    contentItem: SlimScrollerKnob {
        implicitWidth: bar.slimWidth
        implicitHeight: bar.slimWidth
        opacity: bar.active || bar.hovered || bar.pressed ? 1.0 : 0.0
    }
}
