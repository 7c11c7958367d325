import QtQuick
import QtQuick.Controls
import Vorlane.Account
import Vorlane.Appearance
import Vorlane.Timeline
import Vorlane.Workbench

// The current line's fine-tune panel, laid over the timeline card's bottom
// edge (and the lanes there, which it hides) while its model has a view: a
// header with the line's in and out
// times, the waveform strip whose handles retime the line and whose other
// presses move the playhead, and a footer with the window's times. Shown and
// hidden without animation.
Item {
    id: panel

    property WorkbenchFineTunePanel fineTune: null

    readonly property LocalWaveformTimelineView waveform: panel.fineTune?.waveform ?? null
    readonly property bool forest: Skin.skin === "forest"
    readonly property color headerInk: Qt.alpha(Skin.bodyInk, 0.96)
    readonly property color hintInk: Qt.alpha(Skin.bodyInk, panel.forest ? 0.86 : 0.84)

    visible: panel.waveform !== null
    implicitHeight: 112
    z: 10

    TimingFineTuneSurface {
        anchors.fill: parent
    }

    Column {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        // The header, strip and footer fit the 112 points with 5 points
        // around and between them.
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 5

        // Header: the title, the hint, and the line's in and out times.
        Row {
            width: parent.width
            height: 14
            spacing: 8
            Row {
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Symbol {
                    name: "waveform"
                    size: 11.5
                    color: panel.headerInk
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: "当前字幕精调"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: panel.headerInk
                }
            }
            Text {
                id: hint
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - x - times.width - 30)
                elide: Text.ElideRight
                text: "拖动左右手柄调整入点和出点，点击波形试听"
                font.pixelSize: 11
                font.weight: Font.Medium
                color: panel.hintInk
            }
            Row {
                id: times
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "startLabel"
                    text: "入 " + (panel.waveform?.startLabel ?? "")
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.family: Skin.monospaceFamily
                    color: panel.headerInk
                }
                Text {
                    objectName: "endLabel"
                    text: "出 " + (panel.waveform?.endLabel ?? "")
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.family: Skin.monospaceFamily
                    color: panel.headerInk
                }
            }
        }

        LocalWaveformStripItem {
            id: strip
            objectName: "strip"
            Accessible.role: Accessible.Graphic
            Accessible.name: "当前字幕波形"
            Accessible.description: hint.text
            width: parent.width
            height: 66
            view: panel.waveform
        }

        // Footer: the window's start and end around the legend.
        Item {
            width: parent.width
            height: 11
            Text {
                objectName: "lowerLabel"
                anchors.left: parent.left
                text: panel.waveform?.lowerLabel ?? ""
                font.pixelSize: 10
                font.weight: Font.Medium
                font.family: Skin.monospaceFamily
                color: panel.hintInk
            }
            Text {
                objectName: "legend"
                anchors.horizontalCenter: parent.horizontalCenter
                // The colours named are those the strip draws in this skin.
                text: strip.legend
                font.pixelSize: 10
                font.weight: Font.Medium
                color: panel.hintInk
            }
            Text {
                objectName: "upperLabel"
                anchors.right: parent.right
                text: panel.waveform?.upperLabel ?? ""
                font.pixelSize: 10
                font.weight: Font.Medium
                font.family: Skin.monospaceFamily
                color: panel.hintInk
            }
        }
    }

    AbstractButton {
        id: closeButton
        objectName: "close"
        anchors.top: parent.top
        anchors.right: parent.right
        padding: 6
        Accessible.name: "关闭精调"
        contentItem: CloseGlyphLabel {
            objectName: "closeGlyph"
            side: 22
            glyphSize: 9
            color: Qt.alpha(Skin.bodyInk, 0.96)
        }
        onClicked: panel.fineTune?.close()
    }
}
