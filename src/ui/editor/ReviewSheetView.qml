import QtQuick
import Vorlane.Editor
import Vorlane.Workbench

// The review sheet with its list column and video check pane.
ReviewSheet {
    id: view

    // qmllint disable unqualified
    listColumn: Component {
        ReviewListColumn { workbench: view.workbench }
    }
}
