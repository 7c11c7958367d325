import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The help sheet: the main flow in four steps, then the ways to more help.
FocusScope {
    id: helpSheet

    property AccountGateView gate: null
    signal dismiss()
    // Every opening starts at the top.
    onVisibleChanged: if (visible) scroll.ScrollBar.vertical.position = 0

    readonly property var steps: [
        { number: "1", title: "导入媒体", text: "导入音频或视频即可开始；逐字稿和专名词库都是可选项。" },
        { number: "2", title: "等待智能识别", text: "首次使用时需要先准备识别功能，请耐心等待。" },
        { number: "3", title: "工作台校对", text: "在同一工作台预览画面、修改字幕样式、播放时间轨道并逐条校对识别结果。" },
        { number: "4", title: "按需翻译与导出", text: "需要双语时，在工作台选择目标语言并生成翻译，不需要重新识别；可导出带字幕视频、FCPXML 或 SRT。" }
    ]

    Column {
        anchors.fill: parent
        spacing: 0

        SupportHeader {
            id: header
            title: "使用帮助"
            onDismiss: helpSheet.dismiss()
        }
        Rectangle { width: parent.width; height: 1; color: Skin.hairline }
        ScrollView {
            id: scroll
            width: parent.width
            height: parent.height - header.height - 1
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            Column {
                x: 28
                y: 28
                width: scroll.availableWidth - 56
                spacing: 20
                bottomPadding: 28
                Repeater {
                    model: helpSheet.steps
                    HelpStep {
                        required property var modelData
                        width: parent.width
                        number: modelData.number
                        title: modelData.title
                        text: modelData.text
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Skin.hairline }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "仍未解决？请在 App 内提交反馈。无法登录或服务不可用时，请打开帮助网页获取支持。"
                    font.pixelSize: 12
                    color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
                }
                Row {
                    spacing: 10
                    Button {
                        objectName: "vorl.help.feedback"
                        text: "提交反馈"
                        onClicked: helpSheet.gate.requestFeedbackFromHelp()
                    }
                    Button {
                        objectName: "vorl.help.page"
                        text: "打开帮助网页"
                        enabled: helpSheet.gate ? helpSheet.gate.publicPageAvailable("help") : false
                        onClicked: helpSheet.gate.openPublicPage("help")
                    }
                }
            }
        }
    }
}
