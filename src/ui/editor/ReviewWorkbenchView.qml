import QtQuick
import Vorlane.Editor
import Vorlane.Workbench

// The workbench with its review list: the inspector's list of lines and the
// sheet's list column with the video check pane.
ReviewWorkbench {
    id: view

    // Made by the workbench's loaders, so they name `view`.
    // qmllint disable unqualified
    lineList: Component {
        ReviewLineList { workbench: view.workbench }
    }
    listColumn: Component {
        ReviewListColumn { workbench: view.workbench }
    }
}
