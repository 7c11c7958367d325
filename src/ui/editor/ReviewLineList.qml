pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Editor
import Vorlane.Workbench

// The scrolling list of the main-track lines, one lazily built row per line.
// It centres the current line when that changes (not while the pointer is
// over the list with playback stopped) and never when first shown.
ListView {
    id: listView

    property ChineseSubtitleReviewView workbench: null
    readonly property alias list: reviewList

    objectName: "reviewLineList"
    clip: true
    model: listView.workbench ? listView.workbench.draftList : null
    boundsBehavior: Flickable.StopAtBounds
    bottomMargin: 14
    ScrollBar.vertical: SlimScroller {}
    ScrollBar.horizontal: SlimScroller {}

    ReviewList {
        id: reviewList
        workbench: listView.workbench
        onScrollRequested: row => listView.positionViewAtIndex(row, ListView.Center)
    }

    HoverHandler {
        onHoveredChanged: reviewList.pointerIsOverSubtitleList = hovered
    }

    delegate: ReviewListRow {
        width: listView.width
        list: reviewList
    }
}
