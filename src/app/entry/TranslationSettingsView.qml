import QtQuick
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.MainWindow

// The settings window's content: the header and the appearance card with
// the skin picker. It keeps no state; the skin is the controller's.
Item {
    id: view

    property SkinSwitcher switcher: null

    implicitWidth: 520
    implicitHeight: 360

    SkinMatteBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 22

        ColumnLayout {
            objectName: "vorl.settings.header"
            spacing: 5
            Text {
                objectName: "vorl.settings.title"
                text: "偏好设置"
                font: Skin.font(26, Font.Bold)
                color: Skin.titleInk
            }
            Text {
                objectName: "vorl.settings.subtitle"
                text: "调整Vorlane 在这台电脑上的显示方式"
                font.pointSize: 12.5
                font.weight: Font.Medium
                color: Qt.alpha(Skin.bodyInk, Skin.bodyInk.a * 0.96)
            }
        }

        Rectangle {
            objectName: "vorl.settings.appearance"
            Layout.fillWidth: true
            implicitHeight: card.implicitHeight + 36
            radius: 14
            color: Skin.glassFill(Skin.skin, 0.78, 0.96)
            border.width: 1
            border.color: Skin.hairline

            ColumnLayout {
                id: card
                anchors.fill: parent
                anchors.margins: 18
                spacing: 14
                Row {
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "paintpalette.fill"
                        size: 14
                        color: Skin.titleInk
                    }
                    Text {
                        text: "界面外观"
                        font.pointSize: 14
                        font.bold: true
                        color: Skin.titleInk
                    }
                }
                SkinSwitcherView {
                    objectName: "vorl.settings.skins"
                    switcher: view.switcher
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
