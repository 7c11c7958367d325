import QtQuick
import Vorlane.App
import Vorlane.Appearance
import Vorlane.MainWindow

// The settings window: the second window of the application, opened from
// the application menu; closing it only hides it.
Window {
    id: window

    property SkinSwitcher switcher: null

    title: "偏好设置"
    width: 520
    height: 360
    minimumWidth: 360
    maximumWidth: 520
    minimumHeight: 260
    maximumHeight: 360
    color: Skin.matteBackground

    TranslationSettingsView {
        objectName: "vorl.settings.view"
        anchors.fill: parent
        switcher: window.switcher
    }
}
