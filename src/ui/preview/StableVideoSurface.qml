import QtQuick
import QtMultimedia

// The review player's video, aspect-fit on black. The player's output is
// handed over only when a different player comes, so re-evaluating the
// canvas never interrupts the picture.
Rectangle {
    id: surface

    property var player: null
    property var attached: null

    color: "black"

    function attach() {
        if (surface.player === surface.attached)
            return;
        if (surface.player)
            surface.player.videoOutput = output;
        surface.attached = surface.player;
    }

    onPlayerChanged: attach()
    Component.onCompleted: attach()

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }
}
