import QtQuick
import Vorlane.Appearance

// The soft glass behind the timeline panel; under business its light and
// dark halos reach beyond the item. Decoration only.
Item {
    id: surface

    property string skin: Skin.skin
    property bool reduceTransparency: false

    Accessible.ignored: true

    SoftGlassSurfaceItem {
        id: glass
        anchors.fill: parent
        anchors.margins: -glass.shadowMargin
        kind: SoftGlassSurfaceItem.Timeline
        skin: surface.skin
        reduceTransparency: surface.reduceTransparency
    }
}
