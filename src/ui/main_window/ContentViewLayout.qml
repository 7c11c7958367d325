import QtQuick
import Vorlane.Appearance
import Vorlane.MainWindow

// The signed-in workspace: the skin's backdrop and top glow, the top bar in
// the titlebar band, the current task's stage (switched without animation),
// and the account centre over all. The account screens give their button
// and overlay as components; the review workbench its view.
Item {
    id: layout

    property QtObject app: null
    property Component accountButton: null
    property Component accountOverlay: null
    property Component workbenchComponent: null
    readonly property ContentView model: content

    ContentView {
        id: content
        updateController: layout.app?.updateController ?? null
        announcementController: layout.app?.announcementController ?? null
        notificationController: layout.app?.userNotifications ?? null
        modelController: layout.app?.modelController ?? null
        scenarioDriver: layout.app?.scenarioDriver ?? null
        window: layout.Window.window
    }

    SkinMatteBackground {
        anchors.fill: parent
    }

    // The top glow, behind everything that takes the pointer.
    Rectangle {
        width: parent.width
        height: 420
        y: -42
        opacity: content.glowOpacity
        enabled: false
        gradient: Gradient {
            GradientStop { position: 0; color: Skin.dark ? Qt.alpha(Skin.forestDeep2, 0.4) : Qt.rgba(0.68, 0.73, 0.82, 0.22) }
            GradientStop { position: 0.24; color: Skin.dark ? Qt.alpha(Skin.forestGreen, 0.18) : Qt.rgba(0.8, 0.83, 0.89, 0.24) }
            GradientStop { position: 0.5; color: Skin.dark ? Qt.alpha(Skin.forestDeep4, 0.3) : Qt.rgba(0.58, 0.64, 0.74, 0.14) }
            GradientStop { position: 0.72; color: Skin.dark ? Qt.alpha(Skin.forestGreen, 0.08) : Qt.rgba(0.48, 0.56, 0.68, 0.12) }
            GradientStop { position: 0.88; color: Skin.dark ? Qt.alpha(Skin.forestGreen, 0.04) : Qt.rgba(0.37, 0.45, 0.58, 0.1) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    WorkspaceTopBarView {
        objectName: "vorl.main.topBar"
        x: 56
        y: 0
        width: parent.width - 56
        model: content.topBar
        accountButton: layout.accountButton
    }

    SessionStageHostView {
        objectName: "vorl.main.stage"
        x: content.stagePaddingLeft
        y: 44 + content.stagePaddingTop
        width: parent.width - 2 * content.stagePaddingLeft
        height: parent.height - 44 - content.stagePaddingTop - content.stagePaddingBottom
        model: content.stageHost
        workbenchComponent: layout.workbenchComponent
    }

    Loader {
        anchors.fill: parent
        sourceComponent: layout.accountOverlay
    }
}
