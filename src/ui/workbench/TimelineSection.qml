import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Timeline
import Vorlane.Workbench

// The workbench's timeline card: the header bar, the lanes and the
// transport strip over the skin's timeline surface. Until the workbench's
// content is ready only the surface shows.
Item {
    id: section

    required property ChineseSubtitleReviewView workbench
    required property WorkbenchTimeline timeline
    // The transport strip below the lanes (the transport bar), when given.
    property Component transport: null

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

            Loader {
                x: 14
                width: parent.width - 28
                sourceComponent: section.transport
            }
        }
    }

    // Zoom by keyboard even though no button shows it.
    Shortcut {
        sequences: ["Ctrl++", "Ctrl+="]
        enabled: section.workbench?.workbenchContentReady ?? false
        onActivated: section.timeline?.zoomTimelineIn()
    }
    Shortcut {
        sequence: "Ctrl+-"
        enabled: section.workbench?.workbenchContentReady ?? false
        onActivated: section.timeline?.zoomTimelineOut()
    }
}
