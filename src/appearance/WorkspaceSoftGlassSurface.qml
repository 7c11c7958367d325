import QtQuick
import Vorlane.Appearance

// The soft glass behind the workbench's preview column and panels; its
// shadows reach beyond the item. Decoration only.
Item {
    id: surface

    property bool reduceTransparency: false

    Accessible.ignored: true

    SoftGlassSurfaceItem {
        id: glass
        anchors.fill: parent
        anchors.margins: -glass.shadowMargin
        kind: SoftGlassSurfaceItem.Workspace
        reduceTransparency: surface.reduceTransparency
    }
}
