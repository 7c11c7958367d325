import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The workbench's tab buttons: the label as it is, only shrinking and dimming
// a little while held (0.1 s each way).
Button {
    id: button

    padding: 0
    background: null
    scale: pressScale.value
    opacity: pressOpacity.value

    WorkbenchTabPress {
        id: press
        pressed: button.down
    }

    // Both ease out over 0.1 s whenever the press changes.
    EaseOutValue { id: pressScale; duration: 100; target: press.scale }
    EaseOutValue { id: pressOpacity; duration: 100; target: press.opacity }
}
