import QtQuick
import QtQuick.Layouts
import Vorlane.Workbench

// The review sheet's five rows: toolbar, divider, review list, divider, footer.
ColumnLayout {
    id: column

    required property ChineseSubtitleReviewView workbench

    spacing: 0

    // toolbarRow
    ReviewToolbar {
        objectName: "vorl.workbench.toolbarRow"
        workbench: column.workbench
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 18
        Layout.bottomMargin: 18
    }
    WorkbenchDivider { objectName: "vorl.workbench.divider"; Layout.fillWidth: true }
    Item {
        objectName: "vorl.workbench.list"
        Layout.fillWidth: true
        Layout.fillHeight: true
    }
    WorkbenchDivider { objectName: "vorl.workbench.divider"; Layout.fillWidth: true }
    FooterBar {
        workbench: column.workbench
        Layout.fillWidth: true
    }
}
