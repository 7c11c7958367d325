import QtQuick
import Vorlane.Appearance
import Vorlane.MainWindow

// A finished task: the count badge and the tools above the embedded review
// workbench. The workbench's own view comes from `workbenchComponent`,
// made afresh for every new review revision with the workbench model as
// its `workbench` property.
Item {
    id: view

    property PreviewExportView screen: null
    property Component workbenchComponent: null

    Component.onCompleted: view.screen?.appear()
    onScreenChanged: view.screen?.appear()
    Component.onDestruction: view.screen?.disappear()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 1400)
        height: parent.height
        spacing: 0

        Item {
            id: toolbar
            // Only a little room above the row: the embedded workbench below
            // needs all the rest of the stage to fit it whole.
            readonly property real topPadding: 8
            width: parent.width
            height: topPadding + 44 + 3

            SubtitleCountBadgeView {
                objectName: "vorl.result.badge"
                x: 4
                y: toolbar.topPadding + (44 - height) / 2
                lines: view.screen?.lineCount ?? 0
                characters: view.screen?.characterCount ?? 0
                label: view.screen?.badgeLabel ?? ""
            }

            Rectangle {
                id: tools
                objectName: "vorl.result.tools"
                anchors.right: parent.right
                anchors.rightMargin: 4
                y: toolbar.topPadding + (44 - height) / 2
                width: toolRow.implicitWidth + 10
                height: toolRow.implicitHeight + 10
                radius: 16
                color: Skin.dark ? Qt.rgba(0.064, 0.172, 0.135, 0.94) : Qt.rgba(1, 1, 1, 0.26)
                border.width: 0.8
                border.color: Skin.dark ? Qt.rgba(0.56, 0.8, 0.69, 0.2) : Qt.alpha(Skin.accentAlt, 0.52 * 0.24)

                Row {
                    id: toolRow
                    anchors.centerIn: parent
                    spacing: 4
                    WorkbenchToolButton {
                        objectName: "vorl.result.glossary"
                        text: view.screen?.glossaryTitle ?? "词库"
                        symbol: "text.badge.plus"
                        onClicked: view.screen?.pressGlossary()
                    }
                    WorkbenchToolButton {
                        objectName: "vorl.result.script"
                        text: view.screen?.scriptTitle ?? ""
                        onClicked: view.screen?.pressReferenceScript()
                    }
                    WorkbenchToolButton {
                        objectName: "vorl.workbench.findReplace"
                        text: "查找/替换"
                        symbol: "magnifyingglass"
                        onClicked: view.screen?.pressFindReplace()
                    }
                }
            }
        }

        Loader {
            id: workbenchHost
            objectName: "vorl.result.workbench"
            width: parent.width
            height: parent.height - toolbar.height - 10
            y: toolbar.height + 10
            // Keyed on the revision: a new revision is a new view.
            property int revision: view.screen?.workbenchRevision ?? 0
            onRevisionChanged: { active = false; active = true }
            sourceComponent: view.workbenchComponent
            onLoaded: {
                if (item && item.hasOwnProperty("workbench"))
                    item.workbench = Qt.binding(() => view.screen?.workbench ?? null)
            }
        }
    }

    // The glossary's sheet, the same as the import screen's.
    GlossaryEditorSheetView {
        anchors.fill: parent
        sheet: view.screen?.glossaryEditor ?? null
    }

    StageAlert {
        objectName: "vorl.result.replaceConfirmation"
        parent: view
        shown: view.screen?.replacementConfirmationPresented ?? false
        title: "更换参考文稿？"
        message: "新文稿对齐后会替换当前的校对修改，且无法撤销。原始媒体文件不会被删除。"
        buttons: [{ text: "取消", role: "cancel" }, { text: "更换", role: "destructive" }]
        onAnswered: function (index) {
            if (index === 1) view.screen?.confirmReplacement()
            else view.screen?.cancelReplacement()
        }
        onDismissed: view.screen?.cancelReplacement()
    }
}
