import QtQuick
import Vorlane.Appearance
import Vorlane.Preview

// What the canvas carries over the subtitles: with a live player the play
// indicator; always the warning row on top. (The player bar lies under the
// picture: PreviewPlayerBar.)
Item {
    id: controls

    // A canvas of its own until one is given, so the face always has values to show.
    property PreviewCanvasView canvas: PreviewCanvasView {}
    readonly property bool live: canvas.livePlayer !== null

    // The play indicator: shown while paused, never while scrubbing.
    Rectangle {
        visible: controls.live && !controls.canvas.isScrubbing
        opacity: controls.canvas.isPlaying ? 0 : 1
        anchors.centerIn: parent
        width: 46
        height: 46
        radius: 23
        color: Qt.rgba(0, 0, 0, 0.52)
        Symbol {
            anchors.centerIn: parent
            name: controls.canvas.isPlaying ? "pause.fill" : "play.fill"
            size: 18
            color: "white"
        }
    }

    // The warning row: a missing translation on the left, a wrapping line on the right.
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 44

        Rectangle {
            objectName: "translationBadge"
            visible: controls.canvas.translationBadgeText !== ""
            Accessible.role: Accessible.StaticText
            Accessible.name: controls.canvas.translationBadgeText
            x: 10
            y: 10
            width: translationRow.implicitWidth + 18
            height: translationRow.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.5)
            Row {
                id: translationRow
                anchors.centerIn: parent
                spacing: 4
                Symbol { name: "character.bubble"; size: 10.5; color: Qt.rgba(1, 1, 1, 0.92); anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: controls.canvas.translationBadgeText
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
            }
        }

        Rectangle {
            objectName: "wrapBadge"
            visible: controls.canvas.showsWrapBadge
            anchors.right: parent.right
            anchors.rightMargin: 10
            y: 10
            width: wrapRow.implicitWidth + 18
            height: wrapRow.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.55)
            Row {
                id: wrapRow
                anchors.centerIn: parent
                spacing: 4
                Symbol { name: "exclamationmark.triangle.fill"; size: 11; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "会折行"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: "white"
                }
            }
        }
    }
}
