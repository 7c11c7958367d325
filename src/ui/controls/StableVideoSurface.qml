import QtQuick
import QtMultimedia
import Vorlane.Controls

// A player's video, aspect-fit on black. The player is handed over only when
// a different one comes (StablePlayerView), so re-evaluating the view that
// holds the surface never interrupts the picture.
StablePlayerView {
    id: surface

    videoOutput: output

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }
}
