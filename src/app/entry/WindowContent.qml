import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The workspace window: the skin's backdrop under the account gate. Until
// the gate's screens exist it shows what the application is.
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

    Card {
        anchors.centerIn: parent
        padding: 36

        Column {
            spacing: 10

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Vorlane"
                font.pixelSize: 28
                font.weight: Font.DemiBold
                color: Skin.titleInk
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "字幕工作台正在准备中"
                font.pixelSize: 15
                color: Skin.bodyInk
            }
        }
    }
}
