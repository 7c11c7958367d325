import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The top bar's account icon: opens the account centre on its overview.
AbstractButton {
    id: button

    property AccountCentre centre: null

    objectName: "vorl.account.centerButton"
    width: 36
    height: 36
    hoverEnabled: true
    Accessible.name: "账号中心"
    ToolTip.text: "账号中心"
    ToolTip.visible: hovered
    ToolTip.delay: 600
    onClicked: centre?.openFromButton()

    background: Rectangle {
        radius: 7
        color: button.hovered ? Qt.rgba(Skin.panelFill.r, Skin.panelFill.g, Skin.panelFill.b, Skin.panelFill.a * 0.48)
                              : "transparent"
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "person.crop.circle"
            size: 21
            color: button.hovered ? Skin.accent : Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
        }
    }
}
