import QtQuick
import Vorlane.Appearance
import Vorlane.Preview

// The preview canvas view by content mode: the fitted canvas alone
// (previewOnly), the style panel alone (styleOnly), or both side by side
// (combined). The style panel is supplied by its owner as a component. In
// combined mode with `showsActions` the canvas column ends in the action bar
// (review and export) with the export notice above it.
Item {
    id: view

    // A canvas of its own until one is given, so the face always has values to show.
    property PreviewCanvasView canvas: PreviewCanvasView {}
    property Component stylePanel: null
    // The review workbench sheet the action bar's review button opens.
    property Component reviewSheet: null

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
    readonly property var fitted: canvas.fittedCanvasBox(width, height, canvas.playerBarBand)
    // combined: the canvas column and the panel column, by orientation.
    readonly property real columnHeight: portrait ? landscapeControlsHeight : landscapeCanvasHeight
    readonly property var combinedBox: canvas.fittedCanvasBox(portrait ? portraitCanvasWidth : landscapeCanvasWidth,
                                                              columnHeight, canvas.playerBarBand)
    // The picture's place, by mode.
    readonly property var pictureBox: mode === "previewOnly" ? fitted : combinedBox

    readonly property bool showsCanvas: mode !== "styleOnly"
    readonly property bool showsActionBar: mode === "combined" && canvas.showsActions
    readonly property real columnSpacing: portrait ? portraitColumnSpacing : landscapeColumnSpacing

    // One canvas: fitted in previewOnly, the first column in combined.
    Rectangle {
        id: picture
        visible: view.showsCanvas
        x: view.mode === "previewOnly" ? view.pictureBox[0] : 0
        y: view.mode === "previewOnly" ? view.pictureBox[1] : 0
        width: view.pictureBox[2]
        height: view.pictureBox[3]
        radius: 12
        color: "transparent"
        clip: true
        PreviewCanvasSurface {
            anchors.fill: parent
            canvas: view.canvas
        }
    }

    // With a live player, its bar in the band below the picture.
    PreviewPlayerBar {
        visible: view.showsCanvas && view.canvas.livePlayer !== null
        canvas: view.canvas
        x: picture.x
        y: picture.y + picture.height + view.canvas.playerBarGap
        width: picture.width
    }

    Loader {
        active: view.mode !== "previewOnly" && view.stylePanel !== null
        x: view.mode === "combined" ? view.combinedBox[2] + view.columnSpacing : 0
        width: view.mode === "combined" ? (view.portrait ? view.portraitControlsWidth : view.landscapeControlsWidth)
                                        : view.width
        height: view.mode === "combined" ? view.columnHeight : view.height
        sourceComponent: view.stylePanel
    }

    // The action bar under the canvas column: each group in a frame 240 wide, 24 apart.
    Item {
        id: actionBar
        objectName: "actionBar"
        visible: view.showsActionBar
        x: (view.combinedBox[2] - width) / 2
        y: view.combinedBox[3] + view.canvas.playerBarBand + 16
        width: 240 * 2 + 24
        height: 46

        PreviewActionButtons {
            objectName: "previewActionButtons"
            width: 240
            height: parent.height
            session: view.canvas.sessionObject
            showsControl: view.canvas.showsActions
            reviewSheet: view.reviewSheet
        }

        PreviewExportActions {
            id: exportActions
            objectName: "previewExportActions"
            x: 240 + 24
            width: 240
            height: parent.height
            session: view.canvas.sessionObject
        }

        ExportSuccessToast {
            id: toast
            objectName: "exportSuccessToast"
            anchors.horizontalCenter: parent.horizontalCenter
            y: -54
            shown: exportActions.model.showsSuccess
            message: exportActions.model.successMessage
        }
    }
}
