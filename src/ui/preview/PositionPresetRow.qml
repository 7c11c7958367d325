pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Preview

// "位置" and the four chips that put the subtitle block at a standard place
// in the frame (through the canvas's scope-aware preset operation). Only the
// first chip shows selected, while the block is centred horizontally.
Row {
    id: row

    // A canvas of its own until one is given, so the face always has values to show.
    property PreviewCanvasView canvas: PreviewCanvasView {}

    spacing: 8

    Text {
        width: 64
        anchors.verticalCenter: parent.verticalCenter
        text: "位置"
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Skin.business ? Qt.rgba(0.18, 0.21, 0.27, 0.70)
                             : Qt.rgba(Skin.forestMist.r, Skin.forestMist.g, Skin.forestMist.b, 0.74)
    }

    Repeater {
        model: [
            { title: "左右居中", width: 60, tip: "水平方向居中，上下位置不变" },
            { title: "画面正中", width: 60, tip: "放到画面正中间（适合花字、标题）" },
            { title: "顶部", width: 40, tip: "" },
            { title: "底部默认", width: 60, tip: "回到默认的字幕位置" }
        ]
        delegate: ReviewChipButtonStyle {
            id: chip
            required property var modelData
            required property int index
            objectName: "positionPreset" + chip.index
            text: chip.modelData.title
            leftPadding: 10
            rightPadding: 10
            implicitWidth: chip.modelData.width + chip.leftPadding + chip.rightPadding
            selected: chip.index === 0 && row.canvas.centredPresetSelected
            ToolTip.text: chip.modelData.tip
            ToolTip.visible: chip.modelData.tip !== "" && tipHover.hovered
            ToolTip.delay: 600
            onClicked: row.canvas.applyPositionPreset(chip.index)
            HoverHandler { id: tipHover }
        }
    }
}
