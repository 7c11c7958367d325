import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane.Account
import Vorlane.Appearance
import Vorlane.Workbench

// The review sheet's toolbar: the title and the review summary, batch
// replace, filling every gap, and closing (with its prompt when edits are
// unsaved).
RowLayout {
    id: toolbar

    required property ChineseSubtitleReviewView workbench

    spacing: 14

    ColumnLayout {
        spacing: 5
        Text {
            text: "确认中文字幕"
            font: Skin.font(25, 600)
            color: Skin.titleInk
        }
        Text {
            objectName: "vorl.workbench.summary"
            text: toolbar.workbench ? toolbar.workbench.reviewSummary : ""
            textFormat: Text.PlainText
            font: Skin.font(12.5, 500)
            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
        }
    }

    Item { Layout.fillWidth: true }

    SecondaryButtonStyle {
        objectName: "vorl.workbench.batchReplace"
        text: "批量替换…"
        fontSize: 12.5
        horizontalPadding: 12
        verticalPadding: 7
        ToolTip.visible: hovered
        ToolTip.text: "批量修正重复出现的人名、品牌或术语"
        onClicked: toolbar.workbench.presentBatchReplace()
    }
    SecondaryButtonStyle {
        objectName: "vorl.workbench.fillGaps"
        text: "填补全部间隙"
        fontSize: 12.5
        horizontalPadding: 12
        verticalPadding: 7
        enabled: toolbar.workbench ? toolbar.workbench.canFillAllGaps : false
        ToolTip.visible: hovered
        ToolTip.text: "让每条字幕持续到下一条开始；明显停顿也会填补，可撤销"
        onClicked: toolbar.workbench.fillAllGaps()
    }
    Button {
        objectName: "vorl.workbench.close"
        flat: true
        padding: 0
        implicitWidth: 30
        implicitHeight: 30
        background: null
        Accessible.name: "关闭校对窗口"
        ToolTip.visible: hovered
        ToolTip.text: "关闭校对窗口"
        contentItem: CloseGlyphLabel {
            side: 30
            glyphSize: 12
            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
        }
        onClicked: toolbar.workbench.requestClose()
    }
}
