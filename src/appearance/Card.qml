import QtQuick
import Vorlane.Appearance

// A rounded frosted container: the content inset by `padding`, over the
// card's material, glass, hairline and shadow.
Item {
    id: card

    property real padding: 16
    property real surfaceOpacity: 1
    property bool frosted: true
    default property alias content: holder.data

    // Sized by its (first) content item, like a padded frame around it.
    readonly property Item contentItem: holder.children.length > 0 ? holder.children[0] : null
    implicitWidth: (contentItem ? contentItem.implicitWidth : 0) + 2 * padding
    implicitHeight: (contentItem ? contentItem.implicitHeight : 0) + 2 * padding

    CardSurface {
        id: surface
        anchors.fill: parent
        anchors.margins: -surface.shadowMargin
        surfaceOpacity: card.surfaceOpacity
        frosted: card.frosted
        enabled: false
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
