import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Preview
import Vorlane.Workbench

// The whole workbench of one task in its presentation: embedded in the
// result stage (preview, inspector, timeline and footer, laid out by the
// frame's orientation) or as the review sheet's column. The review list and
// its column come from the line editor's layer above this one (`lineList`,
// `listColumn`; ReviewWorkbenchView fills them). Its keys work in both.
Item {
    id: body

    // May come after creation (a host's Loader binds it when loaded).
    property ChineseSubtitleReviewView workbench: null
    // The scrolling list of lines (the inspector's) and the sheet's column
    // with the video check pane, bound to this workbench by their maker.
    property Component lineList: null
    property Component listColumn: null
    property bool reduceTransparency: false
    // Presentation 0 is the review sheet.
    readonly property bool sheet: workbench ? workbench.presentation === 0 : false
    readonly property bool portrait: workbench ? workbench.usesPortraitStack : false

    // Spans the whole window: clear when embedded, the panel fill in the sheet.
    Rectangle {
        anchors.fill: parent
        color: body.sheet ? Skin.panelFillColor : "transparent"
    }

    // presentationContent: the sheet's column, or the embedded stacks. The
    // components are made by other views' loaders, so they name `body`.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        active: body.sheet
        sourceComponent: SheetColumn {
            workbench: body.workbench
            listColumn: body.listColumn
        }
    }
    Loader {
        anchors.fill: parent
        active: !body.sheet && body.workbench !== null
        sourceComponent: WorkbenchPreviewStack {
            objectName: body.portrait ? "vorl.workbench.workbenchStack" : "vorl.workbench.splitWorkbenchStack"
            workbench: body.workbench
            reduceTransparency: body.reduceTransparency
            timelineSection: Component {
                TimelineSection {
                    objectName: "vorl.workbench.timeline"
                    workbench: body.workbench
                    timeline: body.workbench.timeline
                    transport: body.workbench.transport
                    fineTune: body.workbench.fineTune
                }
            }
            footerBar: Component {
                FooterBar { workbench: body.workbench }
            }
            recognitionHeader: Component {
                TranslationHeader {
                    session: body.workbench.session
                    workbench: body.workbench
                    inspectorIsWide: body.workbench.inspectorIsWide
                }
            }
            reviewList: body.lineList
            stylePanel: Component {
                StylePanel {
                    session: body.workbench.session
                    workbench: body.workbench
                    // The style tab's canvas, on the workbench's session: its
                    // presets move the lines of the preview and are saved.
                    canvas: body.workbench.styleCanvas
                    portraitCanvas: body.portrait
                }
            }
            onAddSubtitleRequested: body.workbench.timeline.addSubtitleAtPlayhead()
        }
    }

    // qmllint enable unqualified

    // The sheet's window keeps a minimum size: 720 × 520, or its screen's
    // available area when that is smaller.
    Loader {
        active: body.sheet
        sourceComponent: ResizableReviewWindowConfigurator {}
    }

    ClosePrompt { workbench: body.workbench }

    // The batch-replace dialog, centred over the window while the workbench
    // waits for its answer; a new request brings a new model, so it opens again.
    FindReplaceDialog {
        objectName: "vorl.workbench.findReplaceDialog"
        parent: Overlay.overlay
        model: body.workbench ? body.workbench.batchReplace : null
        onModelChanged: if (model) open()
        Component.onCompleted: if (model) open()
    }

    // The workbench's keys, each judging every press of this window first.
    WorkbenchUndoShortcutMonitor { workbench: body.workbench }
    ReviewSpacebarShortcut { workbench: body.workbench }
    ReviewSelectAllShortcut { workbench: body.workbench }
    ReviewRangeSelectShortcut { workbench: body.workbench }
    ReviewDeleteShortcut { workbench: body.workbench }

    // The workbench shown: it hears of its appearance and disappearance.
    property ChineseSubtitleReviewView shown: null
    function follow() {
        if (body.shown === body.workbench)
            return
        if (body.shown)
            body.shown.disappeared()
        body.shown = body.workbench
        if (body.shown)
            body.shown.appeared()
    }
    onWorkbenchChanged: body.follow()
    Component.onCompleted: body.follow()
    Component.onDestruction: if (body.shown) body.shown.disappeared()
}
