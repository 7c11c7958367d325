import QtQuick
import Vorlane.Appearance

// The rounded glass panel behind the find-and-replace dialog's content.
Item {
    Accessible.ignored: true

    SoftGlassSurfaceItem {
        anchors.fill: parent
        kind: SoftGlassSurfaceItem.FindReplaceDialog
    }
}
