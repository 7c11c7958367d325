import QtQuick
import Vorlane.Preview

// The preview canvas view by content mode: the fitted canvas alone
// (previewOnly), the style panel alone (styleOnly), or both side by side
// (combined). The style panel is supplied by its owner as a component.
Item {
    id: view

    // A canvas of its own until one is given, so the face always has values to show.
    property PreviewCanvasView canvas: PreviewCanvasView {}
    property Component stylePanel: null

    // The combined layout's constants.
    property real previewMaxWidth: 1240
    property real portraitCanvasWidth: 480
    property real portraitControlsWidth: 692
    property real portraitColumnSpacing: 28
    property real landscapeCanvasWidth: 760
    property real landscapeControlsWidth: 452
    property real landscapeCanvasHeight: 430
    property real landscapeControlsHeight: 520
    property real landscapeColumnSpacing: 28

    readonly property string mode: canvas.contentModeName
    readonly property bool portrait: canvas.isPortraitCanvas
    readonly property var fitted: canvas.fittedCanvasBox(width, height)
    // combined: the canvas column and the panel column, by orientation.
    readonly property real columnHeight: portrait ? landscapeControlsHeight : landscapeCanvasHeight
    readonly property var combinedBox: canvas.fittedCanvasBox(portrait ? portraitCanvasWidth : landscapeCanvasWidth,
                                                              columnHeight)

    readonly property bool showsCanvas: mode !== "styleOnly"
    readonly property real columnSpacing: portrait ? portraitColumnSpacing : landscapeColumnSpacing

    // One canvas: fitted in previewOnly, the first column in combined.
    Rectangle {
        visible: view.showsCanvas
        x: view.mode === "previewOnly" ? view.fitted[0] : 0
        y: view.mode === "previewOnly" ? view.fitted[1] : 0
        width: view.mode === "previewOnly" ? view.fitted[2] : view.combinedBox[2]
        height: view.mode === "previewOnly" ? view.fitted[3] : view.combinedBox[3]
        radius: 12
        color: "transparent"
        clip: true
        PreviewCanvasSurface {
            anchors.fill: parent
            canvas: view.canvas
        }
    }

    Loader {
        active: view.mode !== "previewOnly" && view.stylePanel !== null
        x: view.mode === "combined" ? view.combinedBox[2] + view.columnSpacing : 0
        width: view.mode === "combined" ? (view.portrait ? view.portraitControlsWidth : view.landscapeControlsWidth)
                                        : view.width
        height: view.mode === "combined" ? view.columnHeight : view.height
        sourceComponent: view.stylePanel
    }
}
