import QtQuick
import QtQuick.Layouts
import Vorlane.Workbench

// The embedded workbench for landscape and square media: a wide preview
// beside the inspector, the timeline across below, then the footer. Until the
// workbench's content is ready the regions are empty surfaces.
ColumnLayout {
    id: stack

    required property ChineseSubtitleReviewView workbench

    spacing: 14
    // The first appearance starts the workbench's two readiness steps.
    function appear() {
        if (stack.visible && stack.workbench && !stack.workbench.workbenchContentReady) stack.workbench.startReadiness()
    }
    onVisibleChanged: stack.appear()
    Component.onCompleted: stack.appear()

    RowLayout {
        spacing: 14
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: 24
        Layout.rightMargin: 14
        Layout.topMargin: 16
        WorkbenchSurface {
            objectName: "vorl.workbench.preview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 3
        }
        WorkbenchSurface {
            objectName: "vorl.workbench.inspector"
            Layout.fillHeight: true
            Layout.preferredWidth: 340
        }
    }
    WorkbenchSurface {
        objectName: "vorl.workbench.timeline"
        Layout.fillWidth: true
        Layout.preferredHeight: 190
        Layout.leftMargin: 24
        Layout.rightMargin: 14
    }
    FooterBar {
        workbench: stack.workbench
        Layout.fillWidth: true
    }
}
