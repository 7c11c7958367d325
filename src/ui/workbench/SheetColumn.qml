import QtQuick
import QtQuick.Layouts
import Vorlane.Workbench

// The review sheet's five rows: toolbar, divider, review list, divider, footer.
ColumnLayout {
    id: column

    required property ChineseSubtitleReviewView workbench
    // The review list's column, bound to the same workbench by its maker.
    property Component listColumn: null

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
    Loader {
        objectName: "vorl.workbench.list"
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: column.listColumn
    }
    WorkbenchDivider { objectName: "vorl.workbench.divider"; Layout.fillWidth: true }
    FooterBar {
        workbench: column.workbench
        Layout.fillWidth: true
    }
}
