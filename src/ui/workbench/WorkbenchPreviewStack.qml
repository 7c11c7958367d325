pragma ComponentBehavior: Bound
import QtQuick
import Vorlane.Appearance
import Vorlane.Preview
import Vorlane.Workbench

// The workbench's working area by the frame's orientation. Portrait: the
// column layout, the preview card full height on the left and the inspector
// over the timeline on the right. Landscape and square: the split layout,
// preview and inspector side by side over the full-width timeline. The
// footer bar closes both, right below the layout. Sizes come from
// WorkbenchStackGeometry: the timeline card and the footer keep their
// height and the layout's region takes the rest, so the whole stack fits
// the height it is given. The content is shown one turn after the surfaces,
// the player one turn later.
Item {
    id: stack

    property ChineseSubtitleReviewView workbench: null
    property Component timelineSection: null
    property Component footerBar: null
    property Component recognitionHeader: null
    property Component reviewList: null
    property Component stylePanel: null
    property bool reduceTransparency: false
    property real footerHeight: footerLoader.implicitHeight
    signal addSubtitleRequested()

    // Stands in until a workbench is given.
    PreviewCanvasView { id: idleCanvas }

    readonly property PreviewCanvasView previewCanvas: workbench ? workbench.previewCanvas : idleCanvas
    readonly property bool split: WorkbenchStackGeometry.usesSplitLayout(previewCanvas.exportWidth,
                                                                         previewCanvas.exportHeight)
    readonly property real aspect: WorkbenchStackGeometry.aspect(previewCanvas.exportWidth, previewCanvas.exportHeight)
    readonly property bool contentReady: workbench !== null && workbench.workbenchContentReady
    readonly property real timelineHeight: WorkbenchStackGeometry.timelineSectionHeight()

    // Column layout.
    readonly property real columnHeight: WorkbenchStackGeometry.columnRegionHeight(height, footerHeight)
    readonly property var column: WorkbenchStackGeometry.column(width, columnHeight, aspect,
                                                                 previewCanvas.playerBarBand)
    // Split layout.
    readonly property real bandHeight: WorkbenchStackGeometry.splitBandHeight(height, footerHeight)
    readonly property var band: WorkbenchStackGeometry.split(width, bandHeight, aspect, previewCanvas.playerBarBand)

    readonly property bool inspectorIsWide: split ? band.inspectorIsWide : column.inspectorIsWide

    clip: true
    Component.onCompleted: {
        if (!stack.workbench)
            return
        stack.workbench.inspectorIsWide = stack.inspectorIsWide
        stack.workbench.startReadiness()
    }

    onInspectorIsWideChanged: if (stack.workbench) stack.workbench.inspectorIsWide = stack.inspectorIsWide
    onWorkbenchChanged: if (stack.workbench) stack.workbench.inspectorIsWide = stack.inspectorIsWide

    // --- column ---
    Item {
        objectName: "columnLayout"
        visible: !stack.split
        y: 14
        width: stack.width
        height: stack.columnHeight

        Item {
            objectName: "columnPreviewCard"
            width: stack.column.previewWidth + 28
            height: parent.height
            WorkspaceSoftGlassSurface { anchors.fill: parent; reduceTransparency: stack.reduceTransparency }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: "transparent"
                clip: true
                // Only the shown layout builds its canvas: the canvas model
                // takes its scale from the one surface that draws it. (A
                // Repeater: a Loader cannot build this file's bound components.)
                Item {
                    id: columnPreview
                    x: 14
                    y: 14
                    width: stack.column.previewWidth
                    height: stack.column.availableHeight
                    visible: stack.contentReady
                    Repeater {
                        model: stack.split ? 0 : 1
                        delegate: PreviewCanvas {
                            objectName: "vorl.workbench.preview"
                            width: columnPreview.width
                            height: columnPreview.height
                            canvas: stack.previewCanvas
                        }
                    }
                }
            }
        }

        Column {
            x: stack.column.previewWidth + 28 + 18
            width: stack.column.rightWidth
            height: parent.height
            spacing: 18
            Item {
                width: parent.width
                height: Math.max(parent.height - stack.timelineHeight - 18, 0)
                WorkspaceSoftGlassSurface { anchors.fill: parent; reduceTransparency: stack.reduceTransparency }
                WorkbenchInspectorCard {
                    objectName: "vorl.workbench.inspector"
                    anchors.fill: parent
                    anchors.margins: 14
                    workbench: stack.workbench
                    // Only the shown layout builds the panels: one editor per line.
                    recognitionHeader: stack.split ? null : stack.recognitionHeader
                    reviewList: stack.split ? null : stack.reviewList
                    stylePanel: stack.split ? null : stack.stylePanel
                    reduceTransparency: stack.reduceTransparency
                    onAddSubtitleRequested: stack.addSubtitleRequested()
                }
            }
            Loader {
                width: parent.width
                height: stack.timelineHeight
                active: !stack.split
                sourceComponent: stack.timelineSection
            }
        }
    }

    // --- split ---
    Item {
        objectName: "splitLayout"
        visible: stack.split
        y: 14
        width: stack.width
        height: stack.bandHeight + 18 + stack.timelineHeight + 6

        Item {
            width: parent.width
            height: stack.bandHeight
            WorkspaceSoftGlassSurface { anchors.fill: parent; reduceTransparency: stack.reduceTransparency }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: "transparent"
                clip: true
                Item {
                    id: splitPreview
                    x: 14
                    y: 14
                    width: stack.band.previewWidth
                    height: stack.band.availableHeight
                    visible: stack.contentReady
                    Repeater {
                        model: stack.split ? 1 : 0
                        delegate: PreviewCanvas {
                            objectName: "vorl.workbench.preview"
                            width: splitPreview.width
                            height: splitPreview.height
                            canvas: stack.previewCanvas
                        }
                    }
                }
                WorkbenchInspectorCard {
                    objectName: "vorl.workbench.inspector"
                    x: 14 + stack.band.previewWidth + 14
                    y: 14
                    width: stack.band.inspectorWidth
                    height: stack.band.availableHeight
                    workbench: stack.workbench
                    recognitionHeader: stack.split ? stack.recognitionHeader : null
                    reviewList: stack.split ? stack.reviewList : null
                    stylePanel: stack.split ? stack.stylePanel : null
                    reduceTransparency: stack.reduceTransparency
                    onAddSubtitleRequested: stack.addSubtitleRequested()
                }
            }
        }
        Loader {
            y: stack.bandHeight + 18
            width: parent.width
            height: stack.timelineHeight
            active: stack.split
            sourceComponent: stack.timelineSection
        }
    }

    Loader {
        id: footerLoader
        y: WorkbenchStackGeometry.footerTop(stack.split, stack.height, stack.footerHeight)
        width: parent.width
        height: stack.footerHeight
        sourceComponent: stack.footerBar
    }
}
