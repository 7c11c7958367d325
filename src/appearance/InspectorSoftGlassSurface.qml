import QtQuick
import Vorlane.Appearance

// The soft glass behind the inspector column. `skin` is the raw value the
// workbench passes (Skin.skin). Decoration only.
Item {
    id: surface

    property string skin: Skin.skin
    property bool reduceTransparency: false

    Accessible.ignored: true

    SoftGlassSurfaceItem {
        id: glass
        anchors.fill: parent
        anchors.margins: -glass.shadowMargin
        kind: SoftGlassSurfaceItem.Inspector
        skin: surface.skin
        reduceTransparency: surface.reduceTransparency
    }
}
