import QtQuick
import Vorlane.Appearance

// The processing screen's progress picture: the maze and, floating above it,
// the liquid percentage badge, both driven by one progress value.
Item {
    id: picture

    property real progress: 0
    readonly property alias maze: maze
    readonly property alias badge: badge
    width: 560
    height: 300

    MazeProgressView {
        id: maze
        x: 0
        y: 40 + 68
        width: 560
        height: 220
        progress: picture.progress
    }

    Item {
        id: badgeFrame
        x: (560 - 82) / 2
        y: 40 - 52
        width: 82
        height: 82

        ProgressBadge {
            id: badge
            anchors.centerIn: parent
            percent: Progress.percent(picture.progress)
        }
    }
}
