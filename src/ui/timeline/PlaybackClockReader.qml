import QtQuick
import Vorlane.Timeline

// Gives its content the playhead time: children bind to `time`, which
// changes only when the clock publishes, so only they follow the clock.
Item {
    id: reader

    property PlaybackClock clock: null
    readonly property real time: clock ? clock.time : 0
}
