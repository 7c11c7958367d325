import QtQuick
import Vorlane.Appearance

// The standard backdrop of full-size surfaces: the page colour with the
// skin's matte backdrop above it; stretch it over the whole area.
Rectangle {
    color: Skin.matteBackground

    MatteGradientBackground {
        anchors.fill: parent
        dark: Skin.dark
        business: Skin.business
    }
}
