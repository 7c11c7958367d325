import QtQuick
import Vorlane.Appearance

// The standard backdrop of sheets and secondary windows; stretch it over the
// whole area.
Rectangle {
    color: Skin.matteBackground
}
