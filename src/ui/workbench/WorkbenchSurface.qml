import QtQuick
import Vorlane.Appearance

// An empty surface holding a workbench region's place (the preview, the
// inspector, the timeline, the review list) until its view fills it.
Rectangle {
    radius: 16
    color: Skin.glassFill(Skin.skin, 0.55, 0.62)
    border.width: 1
    border.color: Skin.hairline
}
