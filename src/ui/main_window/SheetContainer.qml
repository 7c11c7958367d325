import QtQuick
import QtQuick.Controls

// An in-window modal sheet, centred over the window, that draws nothing of
// its own: only its content's rounded surface shows, with no corners or
// title strip around it.
Popup {
    id: sheet

    parent: Overlay.overlay
    modal: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    background: null
}
