import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The preview's arrow buttons (and the colour swatch): the label as it is,
// dimmed to 0.55 and shrunk to 0.92 while held, easing out over 0.1 s.
Button {
    id: button

    padding: 0
    background: null
    hoverEnabled: false
    scale: pressScale.value
    opacity: pressOpacity.value

    EaseOutValue { id: pressScale; duration: 100; target: button.down ? 0.92 : 1 }
    EaseOutValue { id: pressOpacity; duration: 100; target: button.down ? 0.55 : 1 }
}
