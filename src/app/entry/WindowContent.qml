import QtQuick
import QtQuick.Controls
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

    width: 1560
    height: 968
    minimumWidth: 960
    minimumHeight: 595
    visible: true
    title: "Vorlane"

    onClosing: function (close) {
        close.accepted = window.app.shouldTerminate()
        if (close.accepted)
            Qt.quit()
    }

    // What the signed-in branch shows: the main window's content. The
    // component is made in this window, so it reaches the window's objects.
    property Component workspace: Component {
        ContentViewLayout {
            app: window.app // qmllint disable unqualified
            workbenchComponent: window.workbench // qmllint disable unqualified
        }
    }

    // The result stage's workbench, given its model when loaded.
    property Component workbench: Component {
        ReviewWorkbenchView {}
    }

    SkinMatteBackground {
        anchors.fill: parent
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
        gate: window.gate
        workspace: window.workspace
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
}
