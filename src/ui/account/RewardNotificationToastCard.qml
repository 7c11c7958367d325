import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The notification toast: the gift mark, title, up to three lines of
// content and "查看消息", with a close button, 370 points wide on the glass.
Item {
    id: card

    property RewardNotificationToastView toast: null

    objectName: "vorl.toast.card"
    width: 370
    implicitHeight: row.implicitHeight + 32
    height: implicitHeight

    Accessible.role: Accessible.Grouping
    Accessible.name: toast?.title ?? ""

    RewardNotificationToastSurface {
        id: surface
        anchors.fill: parent
        anchors.margins: -surface.shadowMargin
    }

    // Clicks on the card stay on it.
    MouseArea {
        anchors.fill: parent
    }

    Row {
        id: row
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Symbol {
            id: gift
            y: 2
            name: "gift.fill"
            size: 19
            color: Skin.accent
        }
        Column {
            id: texts
            width: row.width - gift.width - close.width - 2 * row.spacing
            spacing: 6
            Text {
                objectName: "vorl.toast.title"
                width: parent.width
                text: card.toast?.title ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                font.bold: true
                color: Skin.titleInk
            }
            Text {
                objectName: "vorl.toast.content"
                width: parent.width
                text: card.toast?.content ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: 12  // 11.5, whole pixels
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
            }
            AbstractButton {
                objectName: "vorl.toast.viewMessages"
                Accessible.name: "查看消息"
                implicitWidth: contentItem.implicitWidth
                implicitHeight: contentItem.implicitHeight
                onClicked: card.toast.viewMessages()
                contentItem: Text {
                    text: "查看消息"
                    font.pixelSize: 12  // 11.5, whole pixels
                    font.bold: true
                    color: Skin.accent
                }
            }
        }
        AbstractButton {
            id: close
            objectName: "vorl.toast.close"
            Accessible.name: "关闭提醒"
            width: 22
            height: 22
            hoverEnabled: true
            ToolTip.text: "关闭提醒"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: card.toast.close()
            contentItem: CloseGlyphLabel {
                glyphSize: 10
                side: 22
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.86 : 0.84)
            }
        }
    }
}
