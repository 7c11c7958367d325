import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// The 44-point strip in the titlebar band: tabs on the left, tools on the
// right. The account button is the account screens' own, given as
// `accountButton`; the task centre's sheet as `taskCenterComponent`.
Item {
    id: topBar

    property WorkspaceTopBar model: null
    property Component accountButton: null
    property Component taskCenterComponent: null

    height: 44

    TaskWorkspaceBarView {
        id: strip
        objectName: "vorl.topbar.tabs"
        visible: topBar.model?.showsTabs ?? false
        x: 0
        y: 1
        width: Math.max(0, Math.min(920, topBar.width - tools.width - 16))
        height: 42
        bar: topBar.model?.tabBar ?? null
    }

    Row {
        id: tools
        anchors.right: parent.right
        anchors.rightMargin: 3
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 12
        spacing: 14

        TitlebarToolButton {
            objectName: "vorl.topbar.taskCenter"
            symbol: "tray.full"
            symbolSize: 17
            tooltip: "打开任务中心"
            Accessible.name: "任务中心"
            onClicked: topBar.model?.openTaskCenter()
        }
        AbstractButton {
            objectName: "vorl.topbar.update"
            visible: topBar.model?.showsUpdateBadge ?? false
            width: 36
            height: 36
            Accessible.name: "有新版本可用，打开更新"
            ToolTip.text: "有新版本可用"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            hoverEnabled: true
            onClicked: topBar.model?.openAvailableUpdate()
            background: Rectangle { radius: 18; color: Skin.linkInk }
            contentItem: Item {
                Symbol { anchors.centerIn: parent; name: "arrow.down.to.line.compact"; size: 19; color: "white" }
            }
        }
        TitlebarToolButton {
            id: bell
            objectName: "vorl.topbar.messages"
            symbol: "bell"
            symbolSize: 17
            tooltip: "消息中心"
            Accessible.name: topBar.model?.messageCenterLabel ?? ""
            onClicked: topBar.model?.openMessageCenter()
            Rectangle {
                objectName: "vorl.topbar.unreadDot"
                visible: topBar.model?.showsUnreadDot ?? false
                width: 7
                height: 7
                radius: 3.5
                x: bell.width - width - 5
                y: 5
                color: Skin.accent
                border.width: 1
                border.color: Skin.glassFill(Skin.skin, 0.78, 0.96)
            }
        }
        SkinSwitcherView {
            objectName: "vorl.topbar.skins"
            switcher: topBar.model?.skinSwitcher ?? null
        }
        Loader {
            objectName: "vorl.topbar.account"
            height: 36
            sourceComponent: topBar.accountButton
        }
        TitlebarToolButton {
            objectName: "vorl.topbar.floating"
            symbol: "pip.enter"
            symbolSize: 18
            tooltip: "缩为悬浮球"
            Accessible.name: "缩为悬浮球"
            onClicked: topBar.model?.enterFloatingMode()
        }
    }

    // The task centre's sheet: shown while the bar says so; it closes itself
    // through the bar's flag.
    Loader {
        objectName: "vorl.topbar.taskCenterSheet"
        active: (topBar.model?.showsTaskCenter ?? false) && topBar.taskCenterComponent !== null
        sourceComponent: topBar.taskCenterComponent
    }
}
