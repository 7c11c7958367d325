import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Editor

// The window's floating per-character style panel. Its place, size and
// visibility are the panel model's; it shows the host's content and reports
// the content's size and whether it holds the focus.
Popup {
    id: popup

    property CharStylePanel panel: null

    x: panel ? panel.left : 0
    y: panel ? panel.top : 0
    width: panel ? panel.width : 0
    height: panel ? panel.height : 0
    padding: 0
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: panel ? panel.shown : false

    background: Rectangle {
        radius: 12
        color: Skin.panelFillColor
        border.width: 1
        border.color: Skin.hairline
    }

    contentItem: Loader {
        sourceComponent: popup.panel ? popup.panel.content : null
        onImplicitWidthChanged: popup.reportSize()
        onImplicitHeightChanged: popup.reportSize()
    }

    function reportSize() {
        if (panel && contentItem.implicitWidth > 0 && contentItem.implicitHeight > 0)
            panel.contentSize = Qt.size(contentItem.implicitWidth, contentItem.implicitHeight)
    }
    onActiveFocusChanged: if (panel) panel.hasFocus = activeFocus
}
