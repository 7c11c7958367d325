import QtQuick
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.Preview
import Vorlane.Workbench

// The footer row of both presentations: the staged-edits note or the export
// cancel, and the export button, in the embedded workbench; the save-only and
// main commit buttons in the review sheet. Embedded, the export notice shows
// over the export button the user pressed.
Item {
    id: bar

    required property ChineseSubtitleReviewView workbench
    // Presentation 0 is the review sheet.
    readonly property bool sheet: workbench ? workbench.presentation === 0 : false

    implicitHeight: row.implicitHeight + row.anchors.topMargin + row.anchors.bottomMargin
    readonly property real bottomPadding: row.anchors.bottomMargin

    WorkbenchFooterActions {
        id: actions
        workbench: bar.workbench
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: bar.sheet ? 24 : 14
        anchors.topMargin: bar.sheet ? 20 : 16
        // Embedded, the footer sits right under the timeline and keeps
        // only 14 below it, so that the workbench fits its stage.
        anchors.bottomMargin: bar.sheet ? 20 : 14
        spacing: 12

        // Embedded: status slot.
        Row {
            objectName: "vorl.workbench.stagedStatus"
            visible: !bar.sheet && actions.showsStagedStatus
            spacing: 5
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160 } }
            readonly property color ink: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b,
                                                 Skin.skin === "forest" ? 0.86 : 0.84)
            Accessible.role: Accessible.StaticText
            Accessible.name: "修改已暂存"
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle"
                size: 12
                color: parent.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "修改已暂存"
                font: Skin.font(11.5, 600)
                color: parent.ink
            }
        }
        ReviewSaveButtonStyle {
            objectName: "vorl.workbench.cancelExport"
            visible: !bar.sheet && actions.exportRunning
            text: "取消导出"
            symbol: "xmark.circle.fill"
            onClicked: actions.cancelExport()
        }

        // Sheet: save only.
        GreenActionButtonStyle {
            objectName: "vorl.workbench.saveOnly"
            visible: bar.sheet && actions.showsSaveOnly
            text: "仅保存，暂不翻译"
            onClicked: actions.saveOnly()
        }

        Item { Layout.fillWidth: true }

        // Embedded: export, or its progress.
        ReviewSaveButtonStyle {
            id: exportButton
            objectName: "vorl.workbench.export"
            visible: !bar.sheet && !actions.exportRunning
            enabled: actions.exportEnabled
            text: actions.exportTitle
            symbol: "square.and.arrow.up"
            Layout.topMargin: 6  // drawn 3 points below its place
            onClicked: actions.requestExport()
        }
        ReviewSaveButtonStyle {
            objectName: "vorl.workbench.exportProgress"
            visible: !bar.sheet && actions.exportRunning
            enabled: false
            text: actions.exportTitle
            symbol: "square.and.arrow.up"
            Layout.topMargin: 6
        }

        // Sheet: the main commit.
        ReviewSaveButtonStyle {
            id: main
            objectName: "vorl.workbench.confirm"
            visible: bar.sheet
            text: actions.mainButtonTitle
            symbol: "checkmark"
            onClicked: actions.confirm()
        }
    }

    // The session's success notice (an export, a saved personal style),
    // right-aligned over the export group.
    PreviewExportActionsModel {
        id: notice
        session: bar.workbench?.session ?? null
    }
    ExportSuccessToast {
        objectName: "vorl.workbench.exportSuccessToast"
        x: row.x + exportButton.x + exportButton.width - width
        y: row.y + exportButton.y - height - 12
        shown: !bar.sheet && notice.showsSuccess
        message: notice.successMessage
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: bar.sheet && main.visible
        onActivated: actions.confirm()
    }
}
