import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// A support sheet's header: its title and the close button.
Item {
    id: header

    property string title
    signal dismiss()

    implicitHeight: 18 + titleText.implicitHeight + 18
    width: parent ? parent.width : implicitWidth

    Text {
        id: titleText
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        font.pixelSize: 18
        font.bold: true
        color: Skin.titleInk
    }
    AbstractButton {
        objectName: "vorl.support.close"
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        onClicked: header.dismiss()
        Accessible.name: "关闭"
        contentItem: Symbol {
            name: "xmark.circle.fill"
            size: 18
            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.86 : 0.84)
        }
    }
}
