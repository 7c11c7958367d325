import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// The workbench's tab buttons: the label as it is, only shrinking and dimming
// a little while held (0.1 s each way).
Button {
    id: button

    padding: 0
    background: null
    scale: press.scale
    opacity: press.opacity

    WorkbenchTabPress {
        id: press
        pressed: button.down
    }

    Behavior on scale { NumberAnimation { duration: 100 } }
    Behavior on opacity { NumberAnimation { duration: 100 } }
}
