import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The feedback form, or its success panel once a ticket came back.
FocusScope {
    id: feedbackSheet

    property FeedbackView form: null
    signal dismiss()

    readonly property real secondaryOpacity: Skin.dark ? 0.86 : 0.84
    readonly property color secondaryInk: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, secondaryOpacity)
    readonly property bool sent: (form?.ticketNo ?? "").length > 0

    // Return: the panel's "完成" once sent, else submit when allowed.
    Keys.onReturnPressed: feedbackSheet.defaultAction()
    Keys.onEnterPressed: feedbackSheet.defaultAction()
    function defaultAction() {
        if (sent) dismiss()
        else if (form && form.canSubmit) form.submit()
    }

    Column {
        anchors.fill: parent
        spacing: 0

        SupportHeader {
            id: header
            title: "反馈问题"
            onDismiss: feedbackSheet.dismiss()
        }
        Rectangle { width: parent.width; height: 1; color: Skin.hairline }

        Item {
            width: parent.width
            height: parent.height - header.height - 2 - footer.height

            // The success panel.
            Column {
                objectName: "vorl.feedback.success"
                visible: feedbackSheet.sent
                anchors.centerIn: parent
                spacing: 15
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "checkmark.circle.fill"
                    size: 46
                    color: Skin.accentSoft
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "反馈已提交"
                    font.pixelSize: 20
                    font.bold: true
                    color: Skin.titleInk
                }
                Text {
                    objectName: "vorl.feedback.ticket"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "工单号 " + (feedbackSheet.form?.ticketNo ?? "")
                    textFormat: Text.PlainText
                    font.family: "Liberation Mono"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Skin.titleInk
                }
                Text {
                    width: 420
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "我们会通过您留下的联系邮箱与您联系。请保存工单号，方便后续查询。"
                    font.pixelSize: 12
                    color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
                }
                Button {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "完成"
                    highlighted: true
                    onClicked: feedbackSheet.dismiss()
                }
            }

            // The form.
            ScrollView {
                id: scroll
                visible: !feedbackSheet.sent
                anchors.fill: parent
                clip: true
                Column {
                    x: 24
                    width: scroll.availableWidth - 48
                    topPadding: 14
                    bottomPadding: 14
                    spacing: 10

                    CategorySelector {
                        objectName: "vorl.feedback.categories"
                        width: parent.width
                        form: feedbackSheet.form
                    }

                    Row {
                        width: parent.width
                        spacing: 10
                        Text { anchors.verticalCenter: parent.verticalCenter; text: "联系邮箱"; font.pixelSize: 13; color: Skin.titleInk }
                        TextField {
                            objectName: "vorl.feedback.contact"
                            Accessible.name: "联系邮箱"
                            width: parent.width - 70
                            text: feedbackSheet.form?.contact ?? ""
                            onTextEdited: feedbackSheet.form.contact = text
                        }
                    }
                    Text {
                        text: "我们会通过该邮箱与您联系。"
                        font.pixelSize: 10
                        color: feedbackSheet.secondaryInk
                    }

                    Column {
                        width: parent.width
                        spacing: 7
                        Text { text: "问题描述"; font.pixelSize: 13; color: Skin.titleInk }
                        Rectangle {
                            width: parent.width
                            height: 150
                            radius: 6
                            color: "transparent"
                            border.width: 1
                            border.color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.18 : 0.12)
                            TextArea {
                                objectName: "vorl.feedback.description"
                                Accessible.name: "问题描述"
                                anchors.fill: parent
                                text: feedbackSheet.form?.description ?? ""
                                onTextChanged: if (feedbackSheet.form && text !== feedbackSheet.form.description) feedbackSheet.form.description = text
                                textFormat: TextEdit.PlainText
                                wrapMode: TextEdit.Wrap
                                font.pixelSize: 13
                                color: Skin.titleInk
                                background: null
                            }
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: "请说明发生了什么、期望的结果以及重现步骤，请勿填写密码或令牌。"
                            font.pixelSize: 10
                            color: feedbackSheet.secondaryInk
                        }
                    }

                    CheckBox {
                        objectName: "vorl.feedback.diagnostics"
                        text: "附带基础诊断信息"
                        checked: feedbackSheet.form?.includeDiagnostics ?? true
                        onToggled: feedbackSheet.form.includeDiagnostics = checked
                    }
                    TextEdit {
                        objectName: "vorl.feedback.diagnosticsPreview"
                        visible: feedbackSheet.form?.includeDiagnostics ?? false
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: feedbackSheet.form?.diagnosticsText ?? ""
                        font.family: "Liberation Mono"
                        font.pixelSize: 10
                        color: feedbackSheet.secondaryInk
                    }
                    Text {
                        text: "不会上传媒体、字幕正文、逐字稿或文件路径。"
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
                    }
                    Text {
                        objectName: "vorl.feedback.signInNote"
                        visible: !(feedbackSheet.form?.signedIn ?? false)
                        text: "请先登录后提交反馈。"
                        font.pixelSize: 12
                        color: Skin.warmInk
                    }
                    Text {
                        objectName: "vorl.feedback.message"
                        visible: (feedbackSheet.form?.message ?? "").length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: feedbackSheet.form?.message ?? ""
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Skin.warmInk
                    }
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Skin.hairline }
        Item {
            id: footer
            width: parent.width
            height: 16 + 32 + 16
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Button {
                    objectName: "vorl.feedback.cancel"
                    text: "取消"
                    onClicked: feedbackSheet.dismiss()
                }
                Button {
                    objectName: "vorl.feedback.submit"
                    text: (feedbackSheet.form?.busy ?? false) ? "提交中…" : "提交反馈"
                    highlighted: !feedbackSheet.sent
                    enabled: feedbackSheet.form?.canSubmit ?? false
                    onClicked: feedbackSheet.form.submit()
                }
            }
        }
    }
}
