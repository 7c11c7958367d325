import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Preview

// The canvas itself, w × h points: grey, the picture (the live video, else
// the still frame or the gradient with the drop hint), the overlay-track
// lines and the subtitle block with its drag view, the play indicator, the
// player bar and the warning row. Taps, hover and drops go to the model.
Item {
    id: surface

    // A canvas of its own until one is given, so the face always has values to show.
    property PreviewCanvasView canvas: PreviewCanvasView {}

    clip: true
    onWidthChanged: canvas.setCanvasSize(width, height)
    onHeightChanged: canvas.setCanvasSize(width, height)
    Component.onCompleted: canvas.setCanvasSize(width, height)

    Accessible.role: canvas.livePlayer ? Accessible.Button : Accessible.Graphic
    Accessible.name: canvas.isPlaying ? "暂停" : "播放"
    Accessible.onPressAction: canvas.togglePlayback()
    ToolTip.text: "拖动字幕移动，拖动边框角点缩放；文字在右侧编辑"
    ToolTip.visible: hover.hovered
    ToolTip.delay: 1000

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.16, 0.16, 0.16, 1)
    }

    StableVideoSurface {
        anchors.fill: parent
        visible: surface.canvas.livePlayer !== null
        player: surface.canvas.livePlayer !== null ? surface.canvas.videoSource : null
    }

    // The canvas's own taps lie under the block and the controls; they
    // forward their clicks here as well, having set the latch first.
    TapHandler {
        id: taps
        onTapped: function(point, button) {
            if (tapCount === 2)
                surface.canvas.canvasDoubleTapped()
            else
                surface.canvas.canvasSingleTapped()
        }
    }

    HoverHandler {
        id: hover
        onHoveredChanged: hovered ? surface.canvas.showPlayerControls() : surface.canvas.schedulePlayerControlsHide()
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: function(drop) {
            surface.canvas.loadDroppedBackground(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }

    PreviewSubtitleOverlay {
        anchors.fill: parent
        canvas: surface.canvas
    }

    Text {
        visible: surface.canvas.showsDropHint
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -40
        text: "拖一张视频截图到这里可作预览背景"
        font.pixelSize: 11
        color: Qt.rgba(1, 1, 1, 0.55)
    }

    PreviewSubtitleDragView {
        objectName: "subtitleDragView"
        // A screen reader's way to the block that the pointer moves and resizes.
        Accessible.role: Accessible.Graphic
        Accessible.name: "预览字幕"
        Accessible.description: "拖动字幕移动，拖动边框角点缩放"
        x: surface.canvas.blockX
        y: surface.canvas.blockY
        width: surface.canvas.blockWidth
        height: surface.canvas.blockHeight
        visible: surface.canvas.blockVisible
        enabled: surface.canvas.blockVisible
        selected: surface.canvas.subtitleOverlaySelected
        skin: Skin.skin
        onSelect: surface.canvas.selectSubtitle()
        onMove: function(dx, dy) { surface.canvas.moveSubtitle(dx, dy) }
        onMagnify: function(factor) { surface.canvas.magnifySubtitle(factor) }
        onGestureBegan: surface.canvas.beginSubtitleGesture()
        onGestureEnded: surface.canvas.endSubtitleGesture()
        onClicked: surface.canvas.canvasSingleTapped()
    }

    PreviewCanvasControls {
        anchors.fill: parent
        canvas: surface.canvas
    }
}
