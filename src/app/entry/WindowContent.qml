import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// The workspace window: the skin's backdrop under the workspace.
ApplicationWindow {
    id: window

    required property QtObject app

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

    SkinMatteBackground {
        anchors.fill: parent
    }

    // The signed-in workspace (the account gate goes around it).
    ContentViewLayout {
        anchors.fill: parent
        app: window.app
    }
}
