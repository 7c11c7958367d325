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
        sessionPrompter: layout.app?.sessionDialogs ?? null
        window: layout.Window.window
        offeredWidth: layout.width
        offeredHeight: layout.height
    }

    SkinMatteBackground {
        objectName: "vorl.main.backdrop"
        anchors.fill: parent
        reduceProgressBlur: content.reduceBackdropBlur
    }

    // The top glow, behind everything that takes the pointer.
    BackdropGlow {
        width: parent.width
        height: 420
        y: -42
        opacity: content.glowOpacity
        forest: Skin.dark
    }

    // The 1400 × 868 design under its top bar, scaled uniformly into the
    // window about its top centre; the top bar rises into the titlebar band.
    Item {
        id: design
        readonly property WorkspaceLayout shape: content.layout
        width: shape.designWidth
        height: shape.designHeight + shape.topbarHeight
        x: (layout.width - width) / 2
        transformOrigin: Item.Top
        scale: shape.scale

        WorkspaceTopBarView {
            objectName: "vorl.main.topBar"
            x: 12 + 56
            y: design.shape.topBarOffset
            z: 1
            width: design.width - 24 - 56
            height: design.shape.topbarHeight
            model: content.topBar
            accountButton: layout.accountButton
        }

        SessionStageHostView {
            objectName: "vorl.main.stage"
            x: content.stagePaddingLeft
            y: design.shape.topbarHeight + content.stagePaddingTop
            width: design.width - 2 * content.stagePaddingLeft
            height: design.shape.designHeight - content.stagePaddingTop - content.stagePaddingBottom
            model: content.stageHost
            workbenchComponent: layout.workbenchComponent
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: layout.accountOverlay
    }
}
