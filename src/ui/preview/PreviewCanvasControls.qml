import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Preview

// What the canvas carries over the subtitles: with a live player the play
// indicator and the fading player bar; always the warning row on top.
// Every control marks its click as handled before the canvas sees it.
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

    Rectangle {
        id: bar
        objectName: "playerControlBar"
        visible: controls.live
        z: 20
        opacity: controls.canvas.playerControlsVisible ? 1 : 0
        enabled: controls.canvas.playerControlsVisible
        // Shown over 0.16 s, faded over 0.28 s.
        Behavior on opacity {
            NumberAnimation { duration: bar.opacity < 0.5 ? 160 : 280 }
        }
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: -4
        height: row.implicitHeight + 14
        radius: 9
        color: Qt.rgba(0, 0, 0, 0.62)

        // Passive: the canvas's own tap handler sees this click as well.
        TapHandler {
            onTapped: {
                controls.canvas.consumeTap()
                controls.canvas.showPlayerControls()
            }
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 7
            anchors.bottomMargin: 7
            spacing: 10

            Button {
                objectName: "playPauseButton"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                flat: true
                padding: 0
                Accessible.name: controls.canvas.isPlaying ? "暂停" : "播放"
                background: Rectangle { radius: 14; color: Qt.rgba(0, 0, 0, 0.68) }
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        name: controls.canvas.isPlaying ? "pause.fill" : "play.fill"
                        size: 11
                        color: "white"
                    }
                }
                onClicked: {
                    controls.canvas.consumeTap()
                    controls.canvas.togglePlayback()
                    controls.canvas.canvasSingleTapped()
                }
            }

            Text {
                Layout.preferredWidth: 48
                horizontalAlignment: Text.AlignRight
                text: controls.canvas.elapsedText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.family: Skin.monospaceFamily
                color: Qt.rgba(1, 1, 1, 0.96)
            }

            Slider {
                objectName: "previewScrubSlider"
                Accessible.name: "播放进度"
                Layout.fillWidth: true
                from: 0
                to: controls.canvas.sliderMaximum
                value: controls.canvas.sliderValue
                onMoved: controls.canvas.scrub(value)
                onPressedChanged: controls.canvas.setScrubbingFromSlider(pressed)
                palette.dark: "white"
            }

            Text {
                Layout.preferredWidth: 48
                text: controls.canvas.durationText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.family: Skin.monospaceFamily
                color: Qt.rgba(1, 1, 1, 0.96)
            }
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
