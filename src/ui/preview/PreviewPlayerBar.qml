import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Preview

// The player bar of a canvas with a live player: play/pause, elapsed time,
// scrub slider and duration. It lies in the band the canvas keeps free below
// the picture, so it never covers a subtitle, and fades as the canvas's
// hover says. Outside the picture no canvas tap sees its clicks, so each
// control hands its handled click on to the canvas's single-tap rule
// itself, which clears the mark.
Item {
    id: band

    // A canvas of its own until one is given, so the face always has values to show.
    property PreviewCanvasView canvas: PreviewCanvasView {}

    height: canvas.playerBarHeight

    // The band answers the pointer while the bar is faded too: hovering or
    // clicking where the bar was shows it again.
    HoverHandler {
        onHoveredChanged: hovered ? band.canvas.showPlayerControls() : band.canvas.schedulePlayerControlsHide()
    }
    TapHandler {
        onTapped: {
            band.canvas.consumeTap()
            band.canvas.showPlayerControls()
            band.canvas.canvasSingleTapped()
        }
    }

    Rectangle {
        id: bar
        objectName: "playerControlBar"
        anchors.fill: parent
        opacity: band.canvas.playerControlsVisible ? 1 : 0
        enabled: band.canvas.playerControlsVisible
        // Shown over 0.16 s, faded over 0.28 s.
        Behavior on opacity {
            NumberAnimation { duration: bar.opacity < 0.5 ? 160 : 280 }
        }
        radius: 9
        color: Qt.rgba(0, 0, 0, 0.62)

        RowLayout {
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
                Accessible.name: band.canvas.isPlaying ? "暂停" : "播放"
                background: Rectangle { radius: 14; color: Qt.rgba(0, 0, 0, 0.68) }
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        name: band.canvas.isPlaying ? "pause.fill" : "play.fill"
                        size: 11
                        color: "white"
                    }
                }
                onClicked: {
                    band.canvas.consumeTap()
                    band.canvas.togglePlayback()
                    band.canvas.canvasSingleTapped()
                }
            }

            Text {
                Layout.preferredWidth: 48
                horizontalAlignment: Text.AlignRight
                text: band.canvas.elapsedText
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
                to: band.canvas.sliderMaximum
                value: band.canvas.sliderValue
                onMoved: band.canvas.scrub(value)
                onPressedChanged: {
                    band.canvas.setScrubbingFromSlider(pressed)
                    if (!pressed)
                        band.canvas.canvasSingleTapped()
                }
                palette.dark: "white"
            }

            Text {
                Layout.preferredWidth: 48
                text: band.canvas.durationText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.family: Skin.monospaceFamily
                color: Qt.rgba(1, 1, 1, 0.96)
            }
        }
    }
}
