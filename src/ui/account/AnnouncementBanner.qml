import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The strip of the current banner announcement: 42 points high across the
// window while the controller names one.
Item {
    id: strip

    property AnnouncementBannerView banner: null

    visible: banner?.shown ?? false
    height: visible ? 42 : 0

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(Skin.glassFill(Skin.skin, 0.78, 0.96).r, Skin.glassFill(Skin.skin, 0.78, 0.96).g,
                       Skin.glassFill(Skin.skin, 0.78, 0.96).b, Skin.glassFill(Skin.skin, 0.78, 0.96).a * 0.98)
    }
    Rectangle {
        objectName: "vorl.banner.rule"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, strip.banner?.ruleOpacity ?? 0.12)
    }
    Row {
        id: items
        x: 18
        width: parent.width - 36
        height: parent.height
        spacing: 12
        Symbol {
            id: megaphone
            anchors.verticalCenter: parent.verticalCenter
            name: "megaphone.fill"
            size: 14
            color: Skin.accent
        }
        Text {
            id: titleText
            objectName: "vorl.banner.title"
            anchors.verticalCenter: parent.verticalCenter
            // Title and content share what the buttons leave, 10 points kept.
            readonly property real room: Math.max(0, items.width - megaphone.width - actions.width - 12 * 3 - 10)
            width: Math.min(implicitWidth, room / 2)
            text: strip.banner?.title ?? ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            font.bold: true
            color: Skin.titleInk
        }
        Text {
            objectName: "vorl.banner.content"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, titleText.room - titleText.width))
            text: strip.banner?.content ?? ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
        }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        AbstractButton {
            objectName: "vorl.banner.action"
            Accessible.name: strip.banner?.actionLabel ?? ""
            visible: strip.banner?.hasAction ?? false
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 24
            onClicked: strip.banner.openAction()
            contentItem: Text {
                text: strip.banner?.actionLabel ?? ""
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 12
                font.bold: true
                color: Skin.accent
            }
        }
        AbstractButton {
            objectName: "vorl.banner.viewMessages"
            Accessible.name: "查看消息"
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 24
            onClicked: strip.banner.viewMessages()
            contentItem: Text {
                text: "查看消息"
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
            }
        }
        AbstractButton {
            objectName: "vorl.banner.close"
            Accessible.name: "关闭横幅"
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            hoverEnabled: true
            ToolTip.text: "关闭横幅，可在消息中心重新查看"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: strip.banner.dismiss()
            contentItem: CloseGlyphLabel {
                glyphSize: 11
                side: 24
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.86 : 0.84)
            }
        }
    }
}
