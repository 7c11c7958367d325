import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Timeline
import Vorlane.Workbench

// The workbench's timeline card: the header bar, the lanes and the
// transport strip over the skin's timeline surface, with the fine-tune
// panel over its bottom edge. Until the workbench's
// content is ready only the surface shows.
Item {
    id: section

    required property ChineseSubtitleReviewView workbench
    required property WorkbenchTimeline timeline
    // The transport bar's model; the strip below the lanes shows it when given.
    property WorkbenchTransport transport: null
    // The fine-tune panel's model; its panel lies over the card's bottom edge when given.
    property WorkbenchFineTunePanel fineTune: null

    readonly property bool forest: Skin.skin === "forest"


    TimelineWorkbenchSurface {
        anchors.fill: parent
        visible: !(section.workbench?.workbenchContentReady ?? false)
    }

    Item {
        id: card
        anchors.fill: parent
        visible: section.workbench?.workbenchContentReady ?? false

        TimelineWorkbenchSurface {
            anchors.fill: parent
        }

        Column {
            anchors.fill: parent
            spacing: 0

            // The header bar.
            Item {
                width: parent.width
                height: 42
                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    radius: 14
                    gradient: section.forest ? null : businessBar
                    color: section.forest ? Qt.alpha(Skin.forestDeep3, 0.94) : "transparent"
                    border.width: 0.8
                    border.color: section.forest ? Qt.alpha(Skin.forestMint, 0.18) : Qt.rgba(1, 1, 1, 0.56)
                    Gradient {
                        id: businessBar
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.34) }
                        GradientStop { position: 1; color: Qt.rgba(0.7, 0.75, 0.83, 0.5) }
                    }
                    TimelineHeader {
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(parent.width - 40, 1700)
                        clip: true
                        timeline: section.timeline
                    }
                }
            }

            Item { width: 1; height: 8 }

            TimelineLanes {
                id: lanesArea
                objectName: "lanesArea"
                width: parent.width
                height: 140
                timeline: section.timeline
                clock: section.workbench?.audioPlayer.clock ?? null
            }

            Item { width: 1; height: 4 }

            // The transport strip: 14 pt at the sides, 10 above and below.
            Item {
                visible: section.transport !== null
                width: parent.width
                height: visible ? 64 : 0
                TransportBar {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: anchors.leftMargin
                    anchors.topMargin: 10
                    anchors.bottomMargin: 10
                    transport: section.transport
                    player: section.workbench?.audioPlayer ?? null
                }
            }
        }

        TimingFineTunePanel {
            objectName: "fineTunePanel"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.bottomMargin: 56
            height: 112
            fineTune: section.fineTune
        }
    }

    // Zoom by keyboard even though no button shows it.
    Shortcut {
        objectName: "zoomInKeys"
        sequences: ["Ctrl++", "Ctrl+="]
        enabled: section.workbench?.workbenchContentReady ?? false
        onActivated: section.timeline?.zoomTimelineIn()
    }
    Shortcut {
        objectName: "zoomOutKeys"
        sequence: "Ctrl+-"
        enabled: section.workbench?.workbenchContentReady ?? false
        onActivated: section.timeline?.zoomTimelineOut()
    }
}
