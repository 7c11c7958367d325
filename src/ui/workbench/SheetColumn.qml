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

    // toolbarRow: dragging its empty parts moves the window.
    Item {
        Layout.fillWidth: true
        implicitHeight: toolbar.implicitHeight + 36
        ReviewWindowDragArea {
            objectName: "vorl.workbench.windowDragArea"
            anchors.fill: parent
        }
        ReviewToolbar {
            id: toolbar
            objectName: "vorl.workbench.toolbarRow"
            workbench: column.workbench
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 18
            anchors.bottomMargin: 18
        }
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
