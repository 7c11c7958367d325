import QtQuick
import QtQuick.Controls
import Vorlane.App
import Vorlane.Appearance
import Vorlane.Account
import Vorlane.Editor
import Vorlane.MainWindow
import Vorlane.Update

// The workspace window: the skin's backdrop under the account gate, which
// shows the sign-in screen or the workspace and the support sheets.
ApplicationWindow {
    id: window

    required property QtObject app
    required property AccountGateView gate
    required property AnnouncementBannerView banner
    required property MessageCenterView messageCenter
    required property RewardNotificationToastHost toasts
    required property QtObject updates
    required property MenuCommands menu
    required property SessionDialogs dialogs
    // The program's object is untyped here; a component loaded alone has none.
    readonly property string saveFailureNotice: window.app ? window.app.saveFailureNotice : "" // qmllint disable

    // The minimum is the shell's: 960 × 595 where the screen holds it.
    width: 1560
    height: 968
    visible: true
    title: "Vorlane"

    onClosing: function (close) {
        // A question open in the window ends as cancelled, then quitting is asked.
        window.dialogs.cancel()
        close.accepted = window.app.shouldTerminate()
        if (close.accepted)
            Qt.quit()
    }

    // The menu commands: most post a request that the workspace answers.
    menuBar: MenuBar {
        objectName: "vorl.menuBar"
        Menu {
            title: "Vorlane"
            Action {
                text: "检查更新…"
                onTriggered: window.menu.checkForUpdates()
            }
            Action {
                text: "偏好设置…"
                shortcut: "Ctrl+,"
                onTriggered: window.menu.openSettings()
            }
            Action {
                text: "个人中心…"
                onTriggered: window.menu.accountCenter()
            }
        }
        Menu {
            title: "文件"
            Action {
                text: "新建并行任务"
                shortcut: "Ctrl+N"
                onTriggered: window.menu.newParallelTask()
            }
            MenuSeparator {}
            Action {
                text: "打开媒体或文稿…"
                shortcut: "Ctrl+O"
                onTriggered: window.menu.browse()
            }
            Action {
                text: "导出…"
                shortcut: "Ctrl+E"
                onTriggered: window.menu.exportCurrentTask()
            }
            Action {
                text: "在文件管理器中显示导出文件"
                onTriggered: window.menu.revealExports()
            }
        }
        Menu {
            title: "显示"
            Menu {
                title: "界面主题"
                MenuItem {
                    text: "现有皮肤"
                    checkable: true
                    checked: window.menu?.skin === "mint"
                    onTriggered: window.menu.chooseSkin("mint")
                }
                MenuItem {
                    text: "灰白玻璃"
                    checkable: true
                    checked: window.menu?.skin === "business"
                    onTriggered: window.menu.chooseSkin("business")
                }
                MenuItem {
                    text: "墨绿色"
                    checkable: true
                    checked: window.menu?.skin === "forest"
                    onTriggered: window.menu.chooseSkin("forest")
                }
            }
            MenuSeparator {}
            Action {
                text: "缩为悬浮球"
                onTriggered: window.menu.enterFloatingMode()
            }
        }
        Menu {
            title: "帮助"
            Action {
                text: "消息中心…"
                onTriggered: window.menu.messageCenter()
            }
            MenuSeparator {}
            Action {
                text: "Vorlane 使用帮助"
                shortcut: "F1"
                onTriggered: window.menu.supportSheet("help")
            }
            MenuSeparator {}
            Action {
                text: "反馈问题…"
                onTriggered: window.menu.supportSheet("feedback")
            }
            Action {
                text: "隐私政策"
                onTriggered: window.menu.supportSheet("privacy")
            }
            Action {
                text: "用户协议"
                onTriggered: window.menu.supportSheet("terms")
            }
        }
    }

    // What the signed-in branch shows: the main window's content. The
    // component is made in this window, so it reaches the window's objects.
    property Component workspace: Component {
        ContentViewLayout {
            app: window.app // qmllint disable unqualified
            workbenchComponent: window.workbench // qmllint disable unqualified
            accountButton: window.accountButton // qmllint disable unqualified
            accountOverlay: window.accountOverlay // qmllint disable unqualified
        }
    }

    // The top bar's account button and the account centre over the
    // workspace, both on the signed-in branch's centre.
    property Component accountButton: Component {
        AccountCenterButton {
            centre: window.gate.accountCentre // qmllint disable unqualified
        }
    }
    property Component accountOverlay: Component {
        UserCenterOverlay {
            centre: window.gate.accountCentre // qmllint disable unqualified
        }
    }

    // The result stage's workbench, given its model when loaded.
    property Component workbench: Component {
        ReviewWorkbenchView {}
    }

    SkinMatteBackground {
        anchors.fill: parent
    }
    // A press on the window's own background, where nothing takes it, gives
    // the keyboard focus back to the window: Tab then starts again at the
    // first control, as it does in a window just opened.
    MouseArea {
        objectName: "vorl.windowBackground"
        anchors.fill: parent
        onPressed: mouse => {
            // Out of each scope the focus is in (a list, the loaded screen)
            // up to the window's own content.
            for (let depth = 0; depth < 32; ++depth) {
                const item = window.activeFocusItem
                if (!item || item === window.contentItem) break
                item.focus = false
                if (window.activeFocusItem === item) break
            }
            mouse.accepted = false
        }
    }

    // The banner is a strip above the content while there is one; the
    // message centre shows over the sign-in screen as over the workspace.
    AnnouncementBanner {
        id: bannerStrip
        width: parent.width
        banner: window.banner
    }
    AccountGate {
        anchors.fill: parent
        anchors.topMargin: bannerStrip.height
        // The notice has its own strip below: it covers no control.
        anchors.bottomMargin: failureNotice.visible ? failureNotice.height : 0
        gate: window.gate
        workspace: window.workspace
    }
    // What could not be saved and the records that could not be read: a
    // strip of its own at the foot of the window, until the user closes it
    // (a failure that changes brings it back).
    Rectangle {
        id: failureNotice
        objectName: "vorl.saveFailureNotice"
        visible: window.saveFailureNotice !== ""
        anchors.bottom: parent.bottom
        width: parent.width
        // Whole pixels: the content above moves by exactly its height.
        height: Math.ceil(Math.max(failureText.implicitHeight, closeNotice.implicitHeight)) + 16
        color: "#c62828"
        Accessible.role: Accessible.AlertMessage
        Accessible.name: failureText.text
        Text {
            id: failureText
            anchors.left: parent.left
            anchors.right: closeNotice.left
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: window.saveFailureNotice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 13
        }
        Button {
            id: closeNotice
            objectName: "vorl.saveFailureNotice.close"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "关闭"
            flat: true
            Accessible.name: "关闭提示"
            palette.buttonText: "white"
            onClicked: window.app.dismissSaveFailureNotice() // qmllint disable
        }
    }
    RewardNotificationToastOverlay {
        anchors.fill: parent
        host: window.toasts
    }
    // The update sheet, open while the update controller asks for it.
    UpdateSheet {
        updates: window.updates
    }
    MessageCenterSheet {
        anchors.fill: parent
        centre: window.messageCenter
    }
    SessionDialogsView {
        anchors.fill: parent
        dialogs: window.dialogs
    }
}
