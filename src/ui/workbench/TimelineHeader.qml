import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Workbench

// The timeline's header row: the title, the zoom strip, adding a line,
// the track stepper, the shift and selection menus and the overlap badge.
Item {
    id: header

    required property WorkbenchTimeline timeline

    readonly property bool forest: Skin.skin === "forest"
    readonly property color commandInk: forest ? Qt.rgba(1, 1, 1, 0.92) : Skin.titleInk
    readonly property color zoomInk: forest ? Qt.rgba(1, 1, 1, 0.9) : Qt.alpha(Skin.bodyInk, 0.96)

    implicitHeight: 42

    component PlainButton: AbstractButton {
        id: button
        property string symbol: ""
        property color ink: "black"
        property int fontSize: 16
        property string help: ""
        // What a screen reader says for a symbol-only button.
        property string accessibleName: text.length > 0 ? text : help
        hoverEnabled: true
        opacity: enabled ? 1 : 0.4
        Accessible.name: accessibleName
        ToolTip.visible: help.length > 0 && hovered
        ToolTip.text: help
        ToolTip.delay: 600
        contentItem: Row {
            spacing: 5
            Symbol {
                visible: button.symbol.length > 0
                name: button.symbol
                size: button.fontSize
                color: button.ink
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: button.text.length > 0
                text: button.text
                color: button.ink
                font.pixelSize: button.fontSize
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    RowLayout {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Row {
            spacing: 6
            Layout.rightMargin: 28
            Symbol {
                name: "waveform"
                size: 15
                color: header.forest ? Qt.rgba(1, 1, 1, 0.96) : Skin.titleInk
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: "字幕轨道"
                font.family: Skin.family("STFangsong")
                font.pixelSize: 15
                color: header.forest ? Qt.rgba(1, 1, 1, 0.96) : Skin.titleInk
                anchors.verticalCenter: parent.verticalCenter
                HoverHandler { id: titleHover }
                ToolTip.visible: titleHover.hovered
                ToolTip.delay: 600
                ToolTip.text: "点击字幕块可定位；拖动刻度移动播放头；拖动字幕块或两侧边缘可移动、裁剪（只改当前字幕；按住 Alt 拖边缘时相邻字幕跟着动）"
            }
        }

        Rectangle {
            implicitWidth: 1
            implicitHeight: 18
            color: Skin.hairline
        }

        RowLayout {
            Layout.leftMargin: 28
            spacing: 56

            // The zoom strip.
            Row {
                spacing: 18
                PlainButton {
                    objectName: "zoomOut"
                    symbol: "minus.magnifyingglass"
                    accessibleName: "缩小时间轴"
                    ink: header.zoomInk
                    enabled: (header.timeline?.canZoomOut ?? false)
                    onClicked: header.timeline?.zoomTimelineOut()
                }
                Text {
                    objectName: "zoomText"
                    width: 60
                    horizontalAlignment: Text.AlignHCenter
                    text: (header.timeline?.zoomText ?? "")
                    color: header.zoomInk
                    font.pixelSize: 16
                    anchors.verticalCenter: parent.verticalCenter
                    // A screen reader hears the zoom the magnifiers set.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "时间轴缩放 " + text
                }
                PlainButton {
                    objectName: "zoomIn"
                    symbol: "plus.magnifyingglass"
                    accessibleName: "放大时间轴"
                    ink: header.zoomInk
                    enabled: (header.timeline?.canZoomIn ?? false)
                    onClicked: header.timeline?.zoomTimelineIn()
                }
                PlainButton {
                    objectName: "fit"
                    text: "适合窗口"
                    ink: header.zoomInk
                    onClicked: header.timeline?.fitTimelineToWindow()
                }
            }

            PlainButton {
                ink: header.commandInk
                objectName: "addLine"
                text: "新增字幕"
                symbol: "plus"
                help: (header.timeline?.addButtonHelp ?? "")
                onClicked: header.timeline?.addLineAtPlayhead()
            }

            Row {
                spacing: 6
                PlainButton {
                    ink: header.commandInk
                    text: "轨道"
                    symbol: "rectangle.stack"
                    enabled: false
                    opacity: 1
                }
                PlainButton {
                    ink: header.commandInk
                    objectName: "removeTrack"
                    symbol: "minus"
                    fontSize: 20
                    enabled: (header.timeline?.canRemoveTrack ?? false)
                    help: "减一条字幕轨（只能减掉最下面那条空轨）"
                    onClicked: header.timeline?.removeTimelineTrack()
                }
                Text {
                    objectName: "trackCount"
                    text: (header.timeline?.trackCount ?? 0)
                    font.pixelSize: 16
                    color: header.commandInk
                    anchors.verticalCenter: parent.verticalCenter
                }
                PlainButton {
                    ink: header.commandInk
                    objectName: "addTrack"
                    symbol: "plus"
                    fontSize: 20
                    help: "加一条字幕轨：同一时间可以同时显示好几行字"
                    onClicked: header.timeline?.addTimelineTrack()
                }
            }

            PlainButton {
                ink: header.commandInk
                id: shiftButton
                objectName: "shiftMenu"
                text: "整体调整"
                symbol: "arrow.left.arrow.right"
                help: "整体调整所有字幕时间"
                onClicked: shiftMenu.popup(shiftButton, 0, shiftButton.height)

                Menu {
                    id: shiftMenu
                    MenuItem { text: "全部字幕"; enabled: false }
                    MenuItem { text: "提前 0.1 秒"; onTriggered: header.timeline?.shiftLines(-0.1, false) }
                    MenuItem { text: "提前 0.2 秒"; onTriggered: header.timeline?.shiftLines(-0.2, false) }
                    MenuItem { text: "提前 0.5 秒"; onTriggered: header.timeline?.shiftLines(-0.5, false) }
                    MenuItem { text: "提前 1 秒"; onTriggered: header.timeline?.shiftLines(-1, false) }
                    MenuItem { text: "延后 0.1 秒"; onTriggered: header.timeline?.shiftLines(0.1, false) }
                    MenuItem { text: "延后 0.2 秒"; onTriggered: header.timeline?.shiftLines(0.2, false) }
                    MenuItem { text: "延后 0.5 秒"; onTriggered: header.timeline?.shiftLines(0.5, false) }
                    MenuItem { text: "延后 1 秒"; onTriggered: header.timeline?.shiftLines(1, false) }
                    MenuSeparator {}
                    MenuItem { text: "从播放头往后"; enabled: false }
                    MenuItem { text: "提前 0.2 秒"; onTriggered: header.timeline?.shiftLinesAfterPlayhead(-0.2) }
                    MenuItem { text: "延后 0.2 秒"; onTriggered: header.timeline?.shiftLinesAfterPlayhead(0.2) }
                    MenuSeparator { visible: (header.timeline?.selectedCount ?? 0) >= 2; height: visible ? implicitHeight : 0 }
                    MenuItem {
                        objectName: "selectedSection"
                        visible: (header.timeline?.selectedCount ?? 0) >= 2
                        height: visible ? implicitHeight : 0
                        text: "已选 " + (header.timeline?.selectedCount ?? 0) + " 条"
                        enabled: false
                    }
                    MenuItem {
                        visible: (header.timeline?.selectedCount ?? 0) >= 2
                        height: visible ? implicitHeight : 0
                        text: "提前 0.2 秒"
                        onTriggered: header.timeline?.shiftLines(-0.2, true)
                    }
                    MenuItem {
                        visible: (header.timeline?.selectedCount ?? 0) >= 2
                        height: visible ? implicitHeight : 0
                        text: "延后 0.2 秒"
                        onTriggered: header.timeline?.shiftLines(0.2, true)
                    }
                }
            }

            PlainButton {
                ink: header.commandInk
                id: selectButton
                objectName: "selectionMenu"
                text: (header.timeline?.selectionMenuTitle ?? "")
                symbol: "checklist"
                onClicked: selectMenu.popup(selectButton, 0, selectButton.height)

                Menu {
                    id: selectMenu
                    MenuItem { text: "选择全部字幕（Ctrl+A）"; onTriggered: header.timeline?.selectAllLines() }
                    MenuItem { text: "从当前字幕选到末尾（Shift+Ctrl+↓）"; onTriggered: header.timeline?.selectRangeFromCurrent(true) }
                    MenuItem { text: "从开头选到当前字幕（Shift+Ctrl+↑）"; onTriggered: header.timeline?.selectRangeFromCurrent(false) }
                    MenuItem { text: "取消选择"; onTriggered: header.timeline?.clearLineSelection() }
                }
            }
        }

        PlainButton {
            objectName: "overlapBadge"
            visible: (header.timeline?.overlapCount ?? 0) > 0
            Layout.leftMargin: 24
            text: "有 " + (header.timeline?.overlapCount ?? 0) + " 条字幕时间重叠"
            symbol: "exclamationmark.triangle.fill"
            fontSize: 11
            font.weight: Font.DemiBold
            ink: Skin.warmInk
            help: "时间范围互相重叠；播放预览按时间优先显示一条。点击可定位到重叠字幕"
            onClicked: header.timeline?.jumpToFirstOverlap()
        }
    }
}
