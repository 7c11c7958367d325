pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// One task of the task centre: its toggle in selection mode, its title
// (renamed in place by a click), its facts and its actions.
Item {
    id: row

    required property string taskID
    required property string title
    required property var facts
    required property string openTitle
    required property bool hasMedia
    required property bool selected
    required property bool renaming
    property TaskCenterView centre: null

    readonly property bool trashed: centre?.showsTrash ?? false
    readonly property bool forest: Skin.dark
    readonly property color softInk: Qt.alpha(Skin.bodyInk, forest ? 0.86 : 0.84)

    height: 70

    TapHandler {
        onDoubleTapped: row.centre?.doubleClicked(row.taskID)
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        AbstractButton {
            objectName: "vorl.taskRow.toggle"
            visible: (row.centre?.selectionMode ?? false) && !row.trashed
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            Accessible.name: row.selected ? "取消选择" : "选择任务"
            onClicked: row.centre?.toggleSelection(row.taskID)
            background: Item {}
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: row.selected ? "checkmark.circle.fill" : "circle.fill"
                    size: 20
                    color: row.selected ? Skin.accent : Qt.alpha(row.softInk, 0.3)
                }
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Text {
                objectName: "vorl.taskRow.title"
                visible: !row.renaming
                text: row.title
                textFormat: Text.PlainText
                font: Skin.font(14, 600)
                color: row.forest ? Qt.rgba(1, 1, 1, 0.98) : Skin.titleInk
                MouseArea {
                    anchors.fill: parent
                    enabled: !row.trashed
                    onClicked: row.centre?.startRenaming(row.taskID)
                }
                ToolTip.text: row.trashed ? "" : "点击重命名"
                Accessible.role: row.trashed ? Accessible.StaticText : Accessible.Button
                Accessible.name: row.title
                Accessible.description: row.trashed ? "" : "点击重命名"
                Accessible.onPressAction: if (!row.trashed) row.centre?.startRenaming(row.taskID)
            }
            TextField {
                id: field
                objectName: "vorl.taskRow.renameField"
                Accessible.name: placeholderText
                visible: row.renaming
                width: 360
                placeholderText: "任务名称"
                text: row.renaming ? (row.centre?.renameText ?? "") : ""
                font: Skin.font(14, 600)
                onTextEdited: if (row.centre) row.centre.renameText = text
                onAccepted: row.centre?.commitRename()
                onActiveFocusChanged: if (!activeFocus && row.renaming) row.centre?.commitRename()
                onVisibleChanged: if (visible) Qt.callLater(field.forceActiveFocus)
            }
            Row {
                spacing: 8
                Repeater {
                    model: row.facts
                    delegate: Text {
                        required property string modelData
                        text: modelData
                        font: Skin.font(11.5, 500)
                        color: row.softInk
                    }
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ActionButton {
            objectName: "vorl.taskRow.open"
            kind: "secondary"
            fontSize: 12
            text: row.trashed ? "恢复" : row.openTitle
            onClicked: row.trashed ? row.centre?.restore(row.taskID) : row.centre?.open(row.taskID)
        }
        TitlebarToolButton {
            objectName: "vorl.taskRow.delete"
            visible: row.trashed
            symbol: "xmark"
            tooltip: "永久删除"
            ink: Skin.warmInk
            onClicked: row.centre?.askDeletePermanently(row.taskID)
        }
        TitlebarToolButton {
            id: more
            objectName: "vorl.taskRow.menu"
            Accessible.name: "任务操作"
            visible: !row.trashed
            symbol: "text.alignleft"
            onClicked: menu.open()
            Menu {
                id: menu
                y: more.height
                MenuItem { objectName: "vorl.taskRow.rename"; text: "重命名…"; onTriggered: row.centre?.presentRenameAlert(row.taskID) }
                MenuItem {
                    objectName: "vorl.taskRow.reveal"
                    text: "在文件管理器中显示媒体"
                    enabled: row.hasMedia
                    height: row.hasMedia ? implicitHeight : 0
                    visible: row.hasMedia
                    onTriggered: row.centre?.revealMedia(row.taskID)
                }
                MenuSeparator {}
                MenuItem { objectName: "vorl.taskRow.trash"; text: "移至废纸篓"; onTriggered: row.centre?.askMoveToTrash(row.taskID) }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        x: 76
        width: parent.width - 76
        height: 1
        color: Qt.alpha(Skin.bodyInk, row.forest ? 0.18 : 0.12)
    }
}
