pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// The task centre as an in-window modal sheet of 760 × 560: the list face
// or the trash face, the search, the rows and their confirmations.
Popup {
    id: sheet

    property TaskCenterView centre: null
    readonly property bool forest: Skin.dark
    readonly property color dividerInk: Qt.alpha(Skin.bodyInk, forest ? 0.18 : 0.12)

    parent: Overlay.overlay
    modal: true
    visible: centre !== null
    closePolicy: Popup.CloseOnEscape
    onClosed: sheet.centre?.close()
    width: 760
    height: 560
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    background: Rectangle {
        radius: 18
        color: sheet.forest ? Skin.forestDeep3 : Skin.panelFillColor
        border.width: 1
        border.color: Skin.hairline
    }

    Column {
        anchors.fill: parent

        // Header: 20 above and below its tallest part, the title block
        // (whose note wraps to the width the buttons leave it) or the buttons.
        Item {
            id: header
            width: parent.width
            height: Math.max(titleRow.implicitHeight, headerTools.implicitHeight) + 40
            Row {
                id: titleRow
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                AbstractButton {
                    id: back
                    objectName: "vorl.taskCenter.back"
                    visible: sheet.centre?.showsTrash ?? false
                    anchors.verticalCenter: parent.verticalCenter
                    text: "返回任务中心"
                    ToolTip.text: "返回任务中心"
                    onClicked: if (sheet.centre) sheet.centre.showsTrash = false
                    contentItem: Text { text: "‹ 返回任务中心"; font: Skin.font(12.5, 500); color: Qt.alpha(Skin.bodyInk, 0.96) }
                    background: Item {}
                }
                Column {
                    spacing: 4
                    width: Math.max(sheet.width - 48 - headerTools.width - 14 - (back.visible ? back.width + 14 : 0), 0)
                    Text {
                        objectName: "vorl.taskCenter.title"
                        width: parent.width
                        elide: Text.ElideRight
                        text: sheet.centre?.title ?? ""
                        font: Skin.font(24, 700)
                        color: Skin.titleInk
                    }
                    Text {
                        objectName: "vorl.taskCenter.subtitle"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: sheet.centre?.subtitle ?? ""
                        font: Skin.font(12.5, 500)
                        color: Qt.alpha(Skin.bodyInk, 0.96)
                    }
                }
            }
            Row {
                id: headerTools
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                TaskCenterButton {
                    objectName: "vorl.taskCenter.emptyTrash"
                    visible: sheet.centre?.showsTrash ?? false
                    header: true
                    symbol: "xmark"
                    text: "清空废纸篓"
                    tooltip: "永久删除废纸篓中的全部任务"
                    enabled: sheet.centre?.canEmptyTrash ?? false
                    onClicked: sheet.centre?.pressClear()
                }
                TaskCenterButton {
                    objectName: "vorl.taskCenter.newTask"
                    visible: !(sheet.centre?.showsTrash ?? false)
                    header: true
                    symbol: "plus"
                    text: "新建任务"
                    enabled: sheet.centre?.canCreateTask ?? false
                    onClicked: sheet.centre?.newTask()
                }
                TaskCenterButton {
                    objectName: "vorl.taskCenter.select"
                    visible: !(sheet.centre?.showsTrash ?? false)
                    text: sheet.centre?.selectionTitle ?? "选择"
                    onClicked: sheet.centre?.pressSelection()
                }
                TaskCenterButton {
                    objectName: "vorl.taskCenter.selectAll"
                    visible: !(sheet.centre?.showsTrash ?? false)
                    text: "全选"
                    onClicked: sheet.centre?.selectAll()
                }
                TaskCenterButton {
                    objectName: "vorl.taskCenter.clear"
                    visible: !(sheet.centre?.showsTrash ?? false)
                    destructive: true
                    text: "清空"
                    onClicked: sheet.centre?.pressClear()
                }
                TitlebarToolButton {
                    objectName: "vorl.taskCenter.close"
                    symbol: "xmark"
                    symbolSize: 12
                    Accessible.name: "关闭任务中心"
                    onClicked: sheet.centre?.close()
                }
            }
        }
        Rectangle { objectName: "vorl.taskCenter.headerDivider"; width: parent.width; height: 1; color: sheet.dividerInk }

        // Search.
        Item {
            width: parent.width
            height: 64
            Rectangle {
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48 - (chip.visible ? chip.width + 12 : 0)
                height: 36
                radius: 16
                color: sheet.forest ? Skin.forestDeep2 : Qt.rgba(1, 1, 1, 0.52)
                border.width: 1
                border.color: sheet.forest ? Skin.translucentTint : Qt.rgba(1, 1, 1, 0.72)
                Symbol {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "magnifyingglass"
                    size: 14
                    color: sheet.forest ? Qt.rgba(1, 1, 1, 0.72) : Qt.alpha(Skin.bodyInk, 0.96)
                }
                TextField {
                    objectName: "vorl.taskCenter.search"
                    Accessible.name: placeholderText
                    x: 34
                    width: parent.width - 46
                    anchors.verticalCenter: parent.verticalCenter
                    background: Item {}
                    placeholderText: "搜索任务名称或媒体文件"
                    placeholderTextColor: sheet.forest ? Qt.rgba(1, 1, 1, 0.68) : Qt.alpha(Skin.bodyInk, 0.96 * 0.82)
                    color: sheet.forest ? Qt.rgba(1, 1, 1, 0.98) : Skin.titleInk
                    font: Skin.font(13, 400)
                    text: sheet.centre?.searchText ?? ""
                    onTextEdited: if (sheet.centre) sheet.centre.searchText = text
                }
            }
            AbstractButton {
                id: chip
                objectName: "vorl.taskCenter.trashChip"
                Accessible.name: sheet.centre?.trashChipTitle ?? ""
                visible: !(sheet.centre?.showsTrash ?? false)
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                height: 34
                leftPadding: 12
                rightPadding: 12
                width: contentItem.implicitWidth + 24
                onClicked: if (sheet.centre) sheet.centre.showsTrash = true
                background: Rectangle { radius: 17; color: Qt.rgba(1, 1, 1, sheet.forest ? 0.07 : 0.38) }
                contentItem: Text {
                    verticalAlignment: Text.AlignVCenter
                    text: sheet.centre?.trashChipTitle ?? ""
                    font: Skin.font(12.5, 600)
                    color: Qt.alpha(Skin.bodyInk, 0.96)
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: sheet.dividerInk }

        // Body.
        Item {
            width: parent.width
            height: Math.max(sheet.height - header.height - 64 - 2, 0)
            ListView {
                id: list
                objectName: "vorl.taskCenter.list"
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                clip: true
                visible: (sheet.centre?.rowCount ?? 0) > 0
                model: sheet.centre?.rows ?? null
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: TaskCenterRowView {
                    width: list.width
                    centre: sheet.centre
                }
            }
            Column {
                visible: (sheet.centre?.rowCount ?? 0) === 0
                anchors.centerIn: parent
                spacing: 10
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: (sheet.centre?.showsTrash ?? false) ? "xmark" : "tray.full"
                    size: 30
                    color: Qt.alpha(Skin.bodyInk, sheet.forest ? 0.86 : 0.84)
                }
                Text {
                    objectName: "vorl.taskCenter.empty"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: sheet.centre?.emptyMessage ?? ""
                    font: Skin.font(14, 600)
                    color: Qt.alpha(Skin.bodyInk, 0.96)
                }
                Text {
                    visible: sheet.centre?.showsTrashNote ?? false
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "移入废纸篓的任务会保留 30 天。"
                    font: Skin.font(12, 500)
                    color: Qt.alpha(Skin.bodyInk, sheet.forest ? 0.86 : 0.84)
                }
                ActionButton {
                    objectName: "vorl.taskCenter.emptyBack"
                    visible: sheet.centre?.showsTrashNote ?? false
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: "secondary"
                    fontSize: 12
                    text: "返回任务中心"
                    onClicked: if (sheet.centre) sheet.centre.showsTrash = false
                }
            }
        }
    }

    StageAlert {
        objectName: "vorl.taskCenter.bulkAlert"
        shown: sheet.centre?.confirmsClearAll ?? false
        title: sheet.centre?.alertTitle ?? ""
        message: sheet.centre?.alertMessage ?? ""
        buttons: [{ text: "取消", role: "cancel" }, { text: sheet.centre?.alertButton ?? "", role: "destructive" }]
        onAnswered: function (index) { index === 1 ? sheet.centre?.confirmClearAll() : sheet.centre?.cancelClearAll() }
        onDismissed: sheet.centre?.cancelClearAll()
    }
    StageAlert {
        objectName: "vorl.taskCenter.trashAlert"
        shown: (sheet.centre?.confirmsTrashID ?? "") !== ""
        title: "将任务移至废纸篓？"
        message: "任务可在 30 天内从废纸篓恢复。原始媒体文件不会被删除。"
        buttons: [{ text: "取消", role: "cancel" }, { text: "移至废纸篓", role: "destructive" }]
        onAnswered: function (index) { sheet.centre?.answerRowAlert(index === 1) }
        onDismissed: sheet.centre?.answerRowAlert(false)
    }
    StageAlert {
        objectName: "vorl.taskCenter.deleteAlert"
        shown: (sheet.centre?.confirmsDeleteID ?? "") !== ""
        title: "永久删除这个任务？"
        message: "字幕、校对、翻译和样式记录将无法恢复。原始媒体文件不会被删除。"
        buttons: [{ text: "取消", role: "cancel" }, { text: "永久删除", role: "destructive" }]
        onAnswered: function (index) { sheet.centre?.answerRowAlert(index === 1) }
        onDismissed: sheet.centre?.answerRowAlert(false)
    }
    Popup {
        id: renameDialog
        objectName: "vorl.taskCenter.renameDialog"
        parent: Overlay.overlay
        modal: true
        visible: (sheet.centre?.renameDialogID ?? "") !== ""
        closePolicy: Popup.CloseOnEscape
        onClosed: if ((sheet.centre?.renameDialogID ?? "") !== "") sheet.centre.answerRenameAlert(false, "")
        onVisibleChanged: if (visible) { nameField.text = sheet.centre?.renameDialogText() ?? ""; nameField.forceActiveFocus() }
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        width: 360
        padding: 20
        background: Rectangle { radius: 14; color: Skin.panelFillColor; border.width: 1; border.color: Skin.hairline }
        Column {
            spacing: 12
            Text { text: "请输入任务的新名称"; font: Skin.font(13, 600); color: Skin.titleInk }
            TextField {
                id: nameField
                objectName: "vorl.taskCenter.renameDialogField"
                Accessible.name: placeholderText
                width: 320
                height: 28
                placeholderText: "任务名称"
                onAccepted: sheet.centre?.answerRenameAlert(true, nameField.text)
            }
            Row {
                spacing: 10
                Button { objectName: "vorl.taskCenter.renameSave"; text: "保存"; highlighted: true; onClicked: sheet.centre?.answerRenameAlert(true, nameField.text) }
                Button { text: "取消"; onClicked: sheet.centre?.answerRenameAlert(false, "") }
            }
        }
    }
}
