import QtQuick
import Vorlane.Appearance

// The standard backdrop of full-size surfaces: the page colour with the
// skin's matte backdrop above it; stretch it over the whole area.
Rectangle {
    // The lighter blur drawn while a task is processing.
    property bool reduceProgressBlur: false

    color: Skin.matteBackground

    MatteGradientBackground {
        objectName: "matteGradientBackground"
        anchors.fill: parent
        dark: Skin.dark
        business: Skin.business
        reduceProgressBlur: parent.reduceProgressBlur
    }
}
