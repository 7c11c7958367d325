pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// The task tabs, "+" and, once ever, the parallel-task coachmark.
Item {
    id: strip

    property TaskWorkspaceBar bar: null

    implicitHeight: 42
    onWidthChanged: if (strip.bar) strip.bar.measuredWidth = Math.max(0, strip.width - 12)
    onBarChanged: if (strip.bar) strip.bar.measuredWidth = Math.max(0, strip.width - 12)

    Row {
        x: 6
        y: 4
        spacing: 0

        Row {
            id: tabs
            spacing: 0
            width: (strip.bar?.tabCount ?? 0) * (strip.bar?.tabWidth ?? 0)
            Repeater {
                model: strip.bar?.tabs ?? []
                delegate: TaskTabButton {
                    required property var modelData
                    tabData: modelData
                    tabWidth: strip.bar?.tabWidth ?? 0
                    showsTitle: strip.bar?.showsTitles ?? false
                    onSelectRequested: strip.bar?.select(modelData.id)
                    onCloseRequested: strip.bar?.close(modelData.id)
                }
            }
        }

        AbstractButton {
            id: add
            objectName: "vorl.tabs.add"
            width: 46
            height: 42
            hoverEnabled: true
            enabled: !(strip.bar?.atLimit ?? false)
            Accessible.name: strip.bar?.addAccessibleName ?? "新建任务"
            ToolTip.text: strip.bar?.addTooltip ?? ""
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: strip.bar?.newTask()
            scale: pressed ? 0.9 : (hovered ? 1.05 : 1)
            Behavior on scale { NumberAnimation { duration: 120 } }

            readonly property bool forest: Skin.dark
            readonly property bool limit: strip.bar?.atLimit ?? false

            background: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    radius: 15
                    opacity: add.pressed ? 0.92 : (add.hovered ? 0.78 : (add.forest ? 0.38 : 0.66))
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, add.pressed || add.hovered ? 0.72 : 0.34)
                    gradient: Gradient {
                        GradientStop {
                            position: 0
                            color: add.forest ? Qt.rgba(0.945, 0.44, 0.625, 1) : (add.pressed ? Qt.rgba(0.36, 0.41, 0.5, 1) : Qt.rgba(1, 1, 1, 0.82))
                        }
                        GradientStop {
                            position: 1
                            color: add.forest ? Qt.rgba(0.78, 0.27, 0.47, 1) : (add.pressed ? Qt.rgba(0.2, 0.24, 0.3, 1) : Qt.rgba(0.68, 0.72, 0.8, 1))
                        }
                    }
                }
            }
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 12.5
                    color: add.limit ? Qt.alpha(Skin.bodyInk, add.forest ? 0.86 : 0.84)
                                     : (add.forest ? Qt.rgba(1, 1, 1, 0.92) : Skin.titleInk)
                }
            }

            Popup {
                id: coachmark
                objectName: "vorl.tabs.coachmark"
                y: add.height + 6
                x: -20
                width: 330
                padding: 16
                modal: false
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                visible: strip.visible && (strip.bar?.coachmarkPresented ?? false) && (strip.bar?.tabCount ?? 0) > 0
                onClosed: strip.bar?.dismissCoachmark()
                background: Rectangle {
                    radius: 12
                    color: Skin.panelFillColor
                    border.width: 0.8
                    border.color: Skin.hairline
                }
                contentItem: Row {
                    spacing: 12
                    Rectangle {
                        width: 34
                        height: 34
                        radius: 17
                        color: Qt.alpha(Skin.accent, 0.1)
                        Symbol {
                            anchors.centerIn: parent
                            name: "square.stack.3d.up.fill"
                            size: 20
                            color: Skin.accent
                        }
                    }
                    Column {
                        width: 330 - 32 - 34 - 12
                        spacing: 6
                        Text {
                            text: "可以同时处理多个任务"
                            font: Skin.font(14, 700)
                            color: Skin.titleInk
                        }
                        Text {
                            width: parent.width
                            text: "新建任务不会清空当前结果。任务会自动保存在任务中心，顶部最多同时打开 10 个标签。"
                            wrapMode: Text.Wrap
                            font: Skin.font(12, 500)
                            color: Qt.alpha(Skin.bodyInk, 0.96)
                        }
                        Item { width: 1; height: 4 }
                        ActionButton {
                            objectName: "vorl.tabs.coachmark.ok"
                            kind: "greenAction"
                            prominent: false
                            text: "知道了"
                            onClicked: strip.bar?.dismissCoachmark()
                        }
                    }
                }
            }
        }
    }
}
