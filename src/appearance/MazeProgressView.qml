import QtQuick
import Vorlane.Appearance

// The maze board with its runner, which stands where the board places it
// (gliding to a new progress while the route changes at once).
Item {
    id: view

    property real progress: 0
    property int cols: 22
    property int rows: 9
    readonly property alias runner: runner

    MazeBoard {
        id: board
        anchors.fill: parent
        progress: view.progress
        cols: view.cols
        rows: view.rows
    }

    MazeRunner {
        id: runner
        width: 32
        height: 36
        x: board.runnerX - width / 2
        y: board.runnerY - height / 2
    }
}
