import QtQuick
import Vorlane.Appearance
import Vorlane.Workbench

// The whole workbench of one task in its presentation: embedded in the
// result stage (preview, inspector, timeline and footer, stacked by the
// frame's orientation) or as the review sheet's column. Its keys work in
// both.
Item {
    id: body

    required property ChineseSubtitleReviewView workbench
    // Presentation 0 is the review sheet.
    readonly property bool sheet: workbench ? workbench.presentation === 0 : false
    readonly property bool portrait: workbench ? workbench.usesPortraitStack : false

    // Spans the whole window: clear when embedded, the panel fill in the sheet.
    Rectangle {
        anchors.fill: parent
        color: body.sheet ? Skin.panelFillColor : "transparent"
    }

    // presentationContent: the sheet's column, or one of the embedded stacks.
    SheetColumn {
        anchors.fill: parent
        visible: body.sheet
        workbench: body.workbench
    }
    WorkbenchStack {
        objectName: "vorl.workbench.workbenchStack"
        anchors.fill: parent
        visible: !body.sheet && body.portrait
        workbench: body.workbench
    }
    SplitWorkbenchStack {
        objectName: "vorl.workbench.splitWorkbenchStack"
        anchors.fill: parent
        visible: !body.sheet && !body.portrait
        workbench: body.workbench
    }

    ClosePrompt { workbench: body.workbench }

    // The workbench's keys, each judging every press of this window first.
    WorkbenchUndoShortcutMonitor { workbench: body.workbench }
    ReviewSpacebarShortcut { workbench: body.workbench }
    ReviewSelectAllShortcut { workbench: body.workbench }
    ReviewRangeSelectShortcut { workbench: body.workbench }
    ReviewDeleteShortcut { workbench: body.workbench }

    Component.onCompleted: if (body.workbench) body.workbench.appeared()
    Component.onDestruction: if (body.workbench) body.workbench.disappeared()
}
