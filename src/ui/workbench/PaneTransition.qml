import QtQuick
import Vorlane.Appearance

// The horizontal offset and opacity of one tab pane: whenever `shown`
// changes it moves in from `enterFrom` (or out to `leaveTo`) with a fade,
// easing out over 0.18 s. The pane binds its x to `offset` and its opacity
// to `fade`.
Item {
    id: transition

    property bool shown: false
    property real enterFrom: 0
    property real leaveTo: 0
    readonly property real offset: slide.value
    readonly property real fade: fader.value

    visible: false
    // The first value is taken as it is, without a transition.
    property bool started: false

    function restart() {
        slide.duration = 0
        fader.duration = 0
        slide.target = transition.shown ? transition.enterFrom : 0
        fader.target = transition.shown ? 0 : 1
        slide.duration = 180
        fader.duration = 180
        slide.target = transition.shown ? 0 : transition.leaveTo
        fader.target = transition.shown ? 1 : 0
    }

    onShownChanged: if (transition.started) transition.restart()
    Component.onCompleted: {
        transition.started = true
        slide.target = 0
        fader.target = transition.shown ? 1 : 0
        slide.duration = 180
        fader.duration = 180
    }

    EaseOutValue { id: slide; duration: 0 }
    EaseOutValue { id: fader; duration: 0 }
}
