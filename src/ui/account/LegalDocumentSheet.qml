import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The privacy policy or the user agreement, readable offline and selectable.
FocusScope {
    id: legalSheet

    property AccountGateView gate: null
    property string sheet: "terms"
    signal dismiss()

    Keys.onReturnPressed: legalSheet.dismiss()
    // Every opening starts at the top.
    onVisibleChanged: if (visible) scroll.ScrollBar.vertical.position = 0
    Keys.onEnterPressed: legalSheet.dismiss()

    Column {
        anchors.fill: parent
        spacing: 0

        SupportHeader {
            title: legalSheet.sheet === "privacy" ? "隐私政策" : "用户协议"
            onDismiss: legalSheet.dismiss()
        }
        Rectangle { width: parent.width; height: 1; color: Skin.hairline }
        ScrollView {
            id: scroll
            width: parent.width
            height: parent.height - 60 - 2 - footer.height
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            TextEdit {
                objectName: "vorl.legal.text"
                width: scroll.availableWidth
                padding: 28
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: legalSheet.gate ? legalSheet.gate.documentText(legalSheet.sheet) : ""
                font.pixelSize: 13
                color: Skin.titleInk
                selectionColor: Skin.accent
                // Return closes the sheet even from inside the text.
                Keys.onReturnPressed: legalSheet.dismiss()
                Keys.onEnterPressed: legalSheet.dismiss()
            }
        }
        Rectangle { width: parent.width; height: 1; color: Skin.hairline }
        Item {
            id: footer
            width: parent.width
            height: 16 + 32 + 16
            Text {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "正文已内置，断网也可阅读"
                font.pixelSize: 11
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.86 : 0.84)
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Button {
                    objectName: "vorl.legal.publicPage"
                    text: "查看公开网页"
                    enabled: legalSheet.gate ? legalSheet.gate.publicPageAvailable(legalSheet.sheet) : false
                    onClicked: legalSheet.gate.openPublicPage(legalSheet.sheet)
                }
                Button {
                    objectName: "vorl.legal.done"
                    text: "完成"
                    highlighted: true
                    onClicked: legalSheet.dismiss()
                }
            }
        }
    }
}
