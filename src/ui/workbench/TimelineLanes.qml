import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Timeline
import Vorlane.Workbench

// The lanes area of the timeline: a Flickable over the painted lanes, the
// interaction layer above them and the playhead above both. The painted
// items are the viewport's size and stand at the scroll offset. Behind it
// the zoom monitor turns Ctrl+wheel into zoom steps and the range observer
// publishes the visible span; other wheel turns scroll the lanes both ways.
Item {
    id: host

    required property WorkbenchTimeline timeline
    required property PlaybackClock clock

    implicitHeight: 140

    // Scrolls the lanes by (dx, dy) points, within the content.
    function scrollBy(dx, dy) {
        flick.contentX = Math.max(0, Math.min(flick.contentX + dx, flick.contentWidth - flick.width))
        flick.contentY = Math.max(0, Math.min(flick.contentY + dy, flick.contentHeight - flick.height))
    }

    TimelineScrollZoomMonitor {
        anchors.fill: parent
        zoom: host.timeline?.timelineZoom ?? 1
        fitsWindow: host.timeline?.timelineFitsWindow ?? true
        onZoomChanged: if (host.timeline) host.timeline.timelineZoom = zoom
        onFitsWindowChanged: if (host.timeline) host.timeline.timelineFitsWindow = fitsWindow
    }

    TimelineVisibleRangeObserver {
        flickable: flick
        onRangeChanged: if (hasRange) host.timeline?.setTimelineVisibleRange(lower, upper)
    }

    // The container is the whole area. The lanes' view keeps the outer half
    // of the side padding clear, so no lane, block or label ever reaches (or
    // runs past) the card's edge, whether the lanes fit or are scrolled; the
    // inner half keeps room for the playhead's marker at the start.
    readonly property real inset: (host.timeline?.sidePadding ?? 0) / 2
    onWidthChanged: if (host.timeline) host.timeline.containerWidth = host.width
    Component.onCompleted: if (host.timeline) host.timeline.containerWidth = host.width

    Flickable {
        id: flick

        anchors.fill: parent
        anchors.leftMargin: host.inset
        anchors.rightMargin: host.inset
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Dragging belongs to the layer's gestures; the view scrolls by wheel and bars.
        interactive: false
        contentWidth: (host.timeline?.contentWidth ?? 0) + 2 * host.inset
        contentHeight: host.timeline?.contentHeight ?? 0
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Item {
            id: stack

            x: host.inset
            width: host.timeline?.contentWidth ?? 0
            height: host.timeline?.contentHeight ?? 0
            // The visible part of the content, in the content's coordinates.
            readonly property real viewX: Math.max(0, Math.min(flick.contentX - host.inset, width - viewWidth))
            readonly property real viewWidth: Math.min(flick.width, width)

            TimelineLanesItem {
                id: lanesItem
                x: stack.viewX
                width: stack.viewWidth
                height: stack.height
                contentX: stack.viewX
                Component.onCompleted: host.timeline?.attachLanes(lanesItem)
            }

            TimelineInteractionLayer {
                id: layerItem
                x: stack.viewX
                width: stack.viewWidth
                height: stack.height
                contentX: stack.viewX
                Component.onCompleted: host.timeline?.attachInteractionLayer(layerItem)
                // The lanes as one element, so a test or an assistive tool finds where the blocks are.
                Accessible.role: Accessible.Canvas
                Accessible.name: "时间轴"
                onWheelScrollRequested: (dx, dy) => host.scrollBy(dx, dy)
                onContextMenuShown: (x, y) => blockMenu.popup(layerItem, x, y)
                onAutoscrollRequested: (dx, dy) => host.scrollBy(dx, 0)

                onPointerMoved: (x, y) => lanesItem.hoverAt(x, y)
                ToolTip.visible: layerItem.hovered && lanesItem.toolTip.length > 0
                ToolTip.text: lanesItem.toolTip
                ToolTip.delay: 600
            }

            TimelinePlayheadItem {
                id: playhead
                x: (host.timeline?.playheadX(host.clock ? host.clock.time : 0) ?? 0) - playhead.lineOffset
                width: implicitWidth
                height: implicitHeight
                laneCount: host.timeline?.laneCount ?? 1
                enabled: false
            }
        }
    }

    PinchHandler {
        target: null
        // The gesture's current magnification at every change (it compounds).
        onActiveScaleChanged: if (active) host.timeline?.magnifyTimeline(activeScale)
    }

    Menu {
        id: blockMenu

        Repeater {
            model: host.timeline?.menuItems ?? []
            MenuItem {
                id: entry
                required property TimelineMenuItem modelData
                text: entry.modelData.separator ? "" : entry.modelData.title
                enabled: !entry.modelData.separator
                height: entry.modelData.separator ? 9 : implicitHeight
                onTriggered: entry.modelData.run()

                Rectangle {
                    visible: entry.modelData.separator
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    width: parent.width - 16
                    height: 1
                    color: Skin.hairline
                }
            }
        }
    }
}
