import QtQuick
import Vorlane.Appearance
import Vorlane.Workbench

// The inspector slot: before the content is ready a bare inspector glass,
// then the inspector shown on it, with the card's two shadows (one to the
// lower left, a light one to the lower right).
Item {
    id: card

    property ChineseSubtitleReviewView workbench: null
    property Component recognitionHeader: null
    property Component reviewList: null
    property Component stylePanel: null
    property bool reduceTransparency: false
    signal addSubtitleRequested()

    readonly property bool ready: workbench !== null && workbench.workbenchContentReady

    InspectorCardShadow {
        id: shadow
        visible: card.ready
        anchors.fill: parent
        anchors.margins: -shadow.shadowMargin
        skin: Skin.skin
    }

    Item {
        id: body
        anchors.fill: parent
        clip: true

        InspectorSoftGlassSurface {
            anchors.fill: parent
            reduceTransparency: card.reduceTransparency
        }
        WorkbenchInspector {
            anchors.fill: parent
            visible: card.ready
            workbench: card.workbench
            recognitionHeader: card.recognitionHeader
            reviewList: card.reviewList
            stylePanel: card.stylePanel
            onAddSubtitleRequested: card.addSubtitleRequested()
        }
    }
}
