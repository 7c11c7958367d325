import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Workbench

// The question before a workbench with unsaved edits closes: save and close
// (1000), discard (1001) or keep reviewing (1002). Any other way out of it
// answers nothing.
Dialog {
    id: prompt

    required property ChineseSubtitleReviewView workbench

    modal: true
    closePolicy: Popup.CloseOnEscape
    width: 420
    padding: 24
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    readonly property bool shown: workbench ? workbench.closePromptShown : false
    onShownChanged: prompt.shown ? prompt.open() : prompt.close()

    property bool answered: false
    function answer(response) {
        prompt.answered = true
        if (prompt.workbench) prompt.workbench.answerClosePrompt(response)
    }
    onOpened: prompt.answered = false
    onClosed: if (!prompt.answered && prompt.workbench) prompt.workbench.answerClosePrompt(0)

    background: Rectangle {
        radius: 18
        color: Skin.panelFillColor
        border.width: 1
        border.color: Skin.hairline
    }

    contentItem: ColumnLayout {
        spacing: 10
        Text {
            text: "还有未保存的修改"
            font: Skin.font(17, 600)
            color: Skin.titleInk
        }
        Text {
            Layout.fillWidth: true
            text: "保存后再关闭，可以保留你刚刚的校对结果。"
            wrapMode: Text.Wrap
            font: Skin.font(13, 400)
            color: Skin.bodyInk
        }
        RowLayout {
            Layout.topMargin: 10
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            SecondaryButtonStyle {
                objectName: "vorl.workbench.closePrompt.save"
                text: "保存并关闭"
                onClicked: prompt.answer(1000)
            }
            SecondaryButtonStyle {
                objectName: "vorl.workbench.closePrompt.discard"
                text: "放弃修改"
                onClicked: prompt.answer(1001)
            }
            SecondaryButtonStyle {
                objectName: "vorl.workbench.closePrompt.keepReviewing"
                text: "继续校对"
                onClicked: prompt.answer(1002)
            }
        }
    }
}
