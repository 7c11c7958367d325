import QtQuick
import QtQuick.Controls
import Vorlane.Workbench

// The review sheet: the workbench's sheet column in an in-window modal,
// ideally 1180 × 780, at least 720 × 520 unless the window is smaller. It
// closes when the workbench stops being presented.
Dialog {
    id: sheet

    required property ChineseSubtitleReviewView workbench
    // The review list's column (see ReviewWorkbench).
    property Component listColumn: null

    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    width: parent ? Math.min(parent.width, Math.max(720, Math.min(1180, parent.width))) : 1180
    height: parent ? Math.min(parent.height, Math.max(520, Math.min(780, parent.height))) : 780
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    readonly property bool presented: workbench ? workbench.isPresented : false
    onPresentedChanged: sheet.presented ? sheet.open() : sheet.close()
    Component.onCompleted: if (sheet.presented) sheet.open()

    background: null
    contentItem: ReviewWorkbench {
        workbench: sheet.workbench
        listColumn: sheet.listColumn
    }
}
