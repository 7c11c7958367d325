import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Timeline
import Vorlane.Workbench

// The timeline's transport row: undo and redo, ±5 s, play and pause, the
// rate menu, the current line's loop, the fine-tune switch, the clock, the
// seek slider and the duration. Everything it does is its model's.
Item {
    id: bar

    required property WorkbenchTransport transport
    required property SubtitleReviewAudioPlayer player

    readonly property bool forest: Skin.skin === "forest"
    readonly property color ink: forest ? Qt.rgba(1, 1, 1, 0.9) : Qt.alpha(Skin.bodyInk, 0.96)
    readonly property bool playing: bar.player?.isPlaying ?? false
    readonly property bool hasLine: bar.transport?.hasCurrentLine ?? false
    readonly property bool fineTune: bar.transport?.showsTimingFineTune ?? false

    implicitHeight: 44

    component IconButton: AbstractButton {
        id: icon
        property string symbol: ""
        property string help: ""
        property color ink: "black"
        hoverEnabled: true
        implicitWidth: 26
        implicitHeight: 26
        opacity: enabled ? 1 : 0.35
        ToolTip.visible: icon.help.length > 0 && icon.hovered
        ToolTip.text: icon.help
        ToolTip.delay: 600
        Accessible.name: icon.help
        contentItem: Symbol {
            name: icon.symbol
            size: 18
            color: icon.ink
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 14

        IconButton {
            objectName: "undo"
            ink: bar.ink
            symbol: "arrow.uturn.backward"
            help: "撤回上次操作  Ctrl+Z"
            enabled: bar.transport?.canUndo ?? false
            onClicked: bar.transport?.undo()
        }
        IconButton {
            objectName: "redo"
            ink: bar.ink
            symbol: "arrow.uturn.forward"
            help: "重做上次操作  Shift+Ctrl+Z"
            enabled: bar.transport?.canRedo ?? false
            onClicked: bar.transport?.redo()
        }
        Rectangle {
            implicitWidth: 1
            implicitHeight: 20
            color: Skin.hairline
        }
        IconButton {
            objectName: "back"
            ink: bar.ink
            symbol: "gobackward.5"
            help: "后退 5 秒"
            onClicked: bar.transport?.seekBack()
        }
        AbstractButton {
            id: playButton
            objectName: "play"
            implicitWidth: 44
            implicitHeight: 44
            hoverEnabled: true
            // A task without media (subtitles imported alone) has nothing to play.
            enabled: bar.player?.hasMedia ?? false
            opacity: enabled ? 1 : 0.35
            Accessible.name: bar.playing ? "暂停播放音频" : "播放音频"
            ToolTip.visible: playButton.hovered
            ToolTip.text: bar.playing ? "暂停" : "播放"
            ToolTip.delay: 600
            onClicked: bar.transport?.togglePlayback()
            background: Rectangle {
                radius: width / 2
                color: bar.forest ? Skin.accentAlt : Qt.rgba(0.2, 0.4, 0.78, 1)
            }
            contentItem: Symbol {
                name: bar.playing ? "pause.fill" : "play.fill"
                size: 14
                color: bar.forest ? "white" : Skin.panelFillColor
            }
        }
        IconButton {
            objectName: "forward"
            ink: bar.ink
            symbol: "goforward.5"
            help: "前进 5 秒"
            onClicked: bar.transport?.seekForward()
        }
        GreenSelectionMenu {
            objectName: "rate"
            title: bar.transport?.rateTitle ?? ""
            options: bar.transport?.rateOptions ?? []
            maximumWidth: 64
            labelHeight: 32
            labelFontSize: 13
            usesFixedWidth: true
            onSelected: (option) => bar.transport?.chooseRate(option)
        }
        IconButton {
            objectName: "loop"
            ink: bar.ink
            symbol: (bar.transport?.isLooping ?? false) ? "repeat.circle.fill" : "repeat.circle"
            help: (bar.transport?.isLooping ?? false) ? "关闭当前字幕循环" : "循环播放当前字幕"
            enabled: bar.hasLine
            onClicked: bar.transport?.toggleLoopCurrentLine()
        }
        AbstractButton {
            id: fineTuneButton
            objectName: "fineTune"
            enabled: bar.hasLine
            hoverEnabled: true
            implicitHeight: 30
            leftPadding: 11
            rightPadding: 11
            opacity: enabled ? 1 : 0.45
            readonly property bool lit: fineTuneButton.hovered && bar.hasLine
            onLitChanged: if (bar.transport) bar.transport.timingFineTuneHovered = fineTuneButton.lit
            onClicked: bar.transport?.timingFineTuneToggle()
            Accessible.name: bar.fineTune ? "收起精调" : "精调入出点"
            ToolTip.visible: fineTuneButton.hovered
            ToolTip.text: "展开当前字幕附近的局部波形，精确调整入点和出点"
            ToolTip.delay: 600
            scale: fineTuneButton.lit ? 1.025 : 1
            transform: Translate { y: fineTuneButton.lit ? -1 : 0 }
            Behavior on scale { NumberAnimation { duration: 140 } }
            background: Rectangle {
                radius: height / 2
                color: bar.fineTune ? (bar.forest ? Qt.alpha(Skin.forestGreen, 0.72) : Qt.rgba(0.34, 0.39, 0.48, 0.88))
                     : fineTuneButton.lit ? (bar.forest ? Qt.alpha(Skin.forestDeep6, 0.96) : Qt.rgba(0.66, 0.7, 0.78, 0.6))
                     : (bar.forest ? Qt.alpha(Skin.forestDeep5, 0.72) : Qt.rgba(0.58, 0.62, 0.7, 0.58))
                border.width: bar.fineTune ? 1.2 : 1
                border.color: bar.fineTune ? Qt.alpha(Skin.accentAlt, bar.forest ? 0.66 * 0.78 : 0.52 * 0.78)
                            : fineTuneButton.lit ? Qt.alpha(Skin.accentAlt, bar.forest ? 0.66 * 0.82 : 0.52 * 0.82)
                            : (bar.forest ? Skin.translucentTint : Qt.rgba(1, 1, 1, 0.58))
            }
            readonly property color ink: bar.fineTune ? (bar.forest ? "white" : Qt.rgba(1, 1, 1, 0.98))
                                                      : (bar.forest ? Skin.forestMist : Skin.titleInk)
            contentItem: Row {
                spacing: 5
                Symbol {
                    name: bar.fineTune ? "waveform.badge.minus" : "waveform.badge.plus"
                    size: 15
                    color: fineTuneButton.ink
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: bar.fineTune ? "收起精调" : "精调入出点"
                    font.pixelSize: 13
                    font.bold: true
                    color: fineTuneButton.ink
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        PlaybackClockReader {
            id: reader
            clock: bar.player?.clock ?? null
            // Past 100 minutes the clock needs more than its 52.
            Layout.preferredWidth: Math.max(52, clockText.implicitWidth)
            implicitHeight: clockText.implicitHeight
            Text {
                id: clockText
                objectName: "currentTime"
                anchors.fill: parent
                horizontalAlignment: Text.AlignRight
                text: bar.transport?.clockText(reader.time) ?? "00:00.0"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.family: Skin.monospaceFamily
                color: bar.forest ? Qt.rgba(1, 1, 1, 0.92) : Skin.titleInk
            }
        }
        WorkbenchSeekSlider {
            objectName: "slider"
            Layout.fillWidth: true
            value: reader.time
            duration: Math.max(bar.transport?.duration ?? 0, 0.01)
            onSeek: (time) => bar.player?.movePlayhead(time)
            onEditingChanged: (editing) => bar.player?.setScrubbing(editing)
        }
        Text {
            objectName: "duration"
            Layout.preferredWidth: Math.max(52, implicitWidth)
            text: bar.transport?.durationText ?? "00:00.0"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.family: Skin.monospaceFamily
            color: bar.forest ? Qt.rgba(1, 1, 1, 0.82) : Qt.alpha(Skin.bodyInk, 0.96)
        }
    }
}
