import QtQuick
import Vorlane.Appearance

// A hairline across the sheet in the body ink (stronger in the forest skin).
Rectangle {
    implicitHeight: 1
    color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.skin === "forest" ? 0.18 : 0.12)
}
