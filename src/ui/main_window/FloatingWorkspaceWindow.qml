import QtQuick
import QtQuick.Window
import Vorlane.MainWindow

// The floating ball's own window: 76 × 76, clear around the ball (made
// frameless and above other windows by its owner).
Window {
    id: panel

    property FloatingWorkspaceView ball: null

    width: 76
    height: 76
    minimumWidth: 76
    minimumHeight: 76
    maximumWidth: 76
    maximumHeight: 76
    color: "transparent"
    title: "Vorlane"

    FloatingBall {
        id: face
        anchors.centerIn: parent
        model: panel.ball

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onEntered: panel.ball?.hover(true)
            onExited: panel.ball?.hover(false)
            onPressed: function (mouse) { panel.ball?.pressed(face.mapToGlobal(mouse.x, mouse.y)) }
            onPositionChanged: function (mouse) { if (pressed) panel.ball?.moved(face.mapToGlobal(mouse.x, mouse.y)) }
            onReleased: panel.ball?.released()
        }
    }
}
