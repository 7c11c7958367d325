pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Editor
import Vorlane.Preview
import Vorlane.Timeline
import Vorlane.Workbench

// The video beside or over the review list with the current line as a
// caption. Dragging the caption (or anywhere on the pane) moves it, the
// corner handle and a pinch scale it; letting go writes the position or
// size into the style the style panel edits. Badges show the title and the
// preview time; the bottom bar scrubs the review player.
Rectangle {
    id: paneView

    property ChineseSubtitleReviewView workbench: null
    // The media's picture proportions (16:9 when unknown).
    property real aspect: 16 / 9
    readonly property alias pane: pane
    readonly property SubtitleReviewAudioPlayer player: paneView.workbench?.audioPlayer ?? null

    objectName: "videoCheckPane"
    color: "black"
    clip: true

    VideoCheckPane {
        id: pane
        workbench: paneView.workbench
    }

    StableVideoSurface {
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * paneView.aspect)
        height: Math.min(parent.height, parent.width / paneView.aspect)
        visible: paneView.player !== null && paneView.player.hasMedia
        player: visible ? paneView.player.videoSource() : null
    }

    // A drag anywhere on the pane moves the caption (nothing without one).
    MouseArea {
        id: paneDrag
        anchors.fill: parent
        preventStealing: true
        property real pressX: 0
        property real pressY: 0
        onPressed: mouse => {
            paneDrag.pressX = mouse.x
            paneDrag.pressY = mouse.y
        }
        onPositionChanged: mouse => pane.dragPreviewSubtitleFromPane(mouse.x - paneDrag.pressX,
                                                                     mouse.y - paneDrag.pressY)
        onReleased: pane.commitPreviewSubtitleOffset()
        onCanceled: pane.commitPreviewSubtitleOffset()
    }

    // Title badge, top trailing.
    Rectangle {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: titleText.implicitWidth + 18
        height: titleText.implicitHeight + 10
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.52)
        Text {
            id: titleText
            anchors.centerIn: parent
            text: "视频核对"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.92)
        }
    }

    // Time badge, top leading.
    PlaybackClockReader {
        id: clockReader
        clock: paneView.player?.clock ?? null
    }
    Rectangle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 12
        width: timeBadge.implicitWidth + 18
        height: timeBadge.implicitHeight + 10
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.6)
        Text {
            id: timeBadge
            objectName: "timeBadge"
            anchors.centerIn: parent
            text: pane.timeBadgeText(clockReader.time)
            font.family: Skin.monospaceFamily
            font.pixelSize: 11
            font.bold: true
            color: "white"
        }
    }

    // The caption: 62 above the bottom, scaled about its centre and moved by
    // the uncommitted offset. A fresh caption for another line or text.
    Repeater {
        model: pane.captionText.length > 0 ? [pane.captionKey] : []
        delegate: Item {
            id: caption
            objectName: "videoCheckCaption"
            z: 100
            width: Math.min(label.implicitWidth, paneView.width - 40) + 28
            height: label.height + 12
            x: (paneView.width - width) / 2 + pane.offsetX
            y: paneView.height - 62 - height + pane.offsetY
            scale: pane.scale

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.58)
            }
            Text {
                id: label
                anchors.centerIn: parent
                width: Math.min(implicitWidth, paneView.width - 40)
                text: pane.captionText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(pane.captionPointSize * 0.68)
                font.family: pane.captionFamily
                font.pixelSize: Math.round(pane.captionPointSize)
                font.weight: Font.DemiBold
                color: "white"
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.92)
            }

            // Mouse drags of the block itself: a move, or from its
            // lower-right corner a scale; letting go writes the style.
            ReviewSubtitleDragOverlay {
                objectName: "videoCheckCaptionDrag"
                anchors.fill: parent
                // The pane's vertical offset grows downward, the overlay's upward.
                offsetX: pane.offsetX
                offsetY: -pane.offsetY
                dragScale: pane.scale
                onDragStarted: pane.selectPreviewSubtitle()
                onOffsetChanged: if (dragging) pane.setOffset(offsetX, -offsetY)
                onDragScaleChanged: if (dragging) pane.scale = dragScale
                onDragFinished: {
                    pane.commitPreviewSubtitleOffset()
                    pane.commitPreviewSubtitleScale()
                }
            }
            PinchHandler {
                id: pinch
                target: null
                property real base: 1
                onActiveChanged: {
                    if (pinch.active)
                        pinch.base = pinch.scale
                    else
                        pane.commitPreviewSubtitleScale()
                }
                onScaleChanged: if (pinch.active) pane.magnifyPreviewSubtitle(pinch.scale / pinch.base)
            }

            // Outline and the corner handle.
            Rectangle {
                visible: pane.selected
                anchors.fill: parent
                radius: 6
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.9)
            }
            Rectangle {
                objectName: "videoCheckResizeHandle"
                visible: pane.selected
                x: parent.width - width / 2
                y: parent.height - height / 2
                width: 22
                height: 22
                radius: 11
                color: Qt.rgba(1, 1, 1, 0.95)
                Symbol {
                    anchors.centerIn: parent
                    name: "arrow.up.left.and.arrow.down.right"
                    size: 8
                    color: Qt.rgba(0, 0, 0, 0.7)
                }
                MouseArea {
                    id: handleDrag
                    anchors.fill: parent
                    preventStealing: true
                    property real pressX: 0
                    property real pressY: 0
                    onPressed: mouse => {
                        const inPane = mapToItem(paneView, mouse.x, mouse.y)
                        handleDrag.pressX = inPane.x
                        handleDrag.pressY = inPane.y
                    }
                    onPositionChanged: mouse => {
                        const inPane = mapToItem(paneView, mouse.x, mouse.y)
                        pane.resizePreviewSubtitle(inPane.x - handleDrag.pressX, inPane.y - handleDrag.pressY)
                    }
                    onReleased: pane.commitPreviewSubtitleScale()
                    onCanceled: pane.commitPreviewSubtitleScale()
                }
            }
        }
    }

    // Bottom bar: time, seek slider, duration.
    Rectangle {
        id: bar
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        height: 22 + 14
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.56)

        Row {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 9
            Text {
                width: 52
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: pane.timeText(clockReader.time)
                font.family: Skin.monospaceFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.94)
            }
            Slider {
                id: slider
                objectName: "videoCheckSlider"
                Accessible.name: "播放进度"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(parent.width - 52 * 2 - 9 * 2, 0)
                from: 0
                to: pane.sliderMaximum
                value: clockReader.time
                onMoved: pane.seekSlider(slider.value)
                onPressedChanged: paneView.player?.setScrubbing(slider.pressed)
            }
            Text {
                width: 52
                anchors.verticalCenter: parent.verticalCenter
                text: pane.durationText
                font.family: Skin.monospaceFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.94)
            }
        }
    }
}
