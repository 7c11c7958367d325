import QtQuick
import Vorlane.Appearance

// One swatch per palette colour, each over white (top) and black (bottom) so
// that its opacity shows too.
Item {
    id: sheet
    width: 280
    height: 240

    readonly property var colours: [
        Skin.titleInk, Skin.headingInk, Skin.bodyInk, Skin.bodyInkSoft, Skin.accent, Skin.accentAlt,
        Skin.accentSoft, Skin.greenInk, Skin.linkInk, Skin.positiveInk, Skin.warmInk, Skin.goldInk,
        Skin.hairline, Skin.translucentTint, Skin.shadow, Skin.pageBackground, Skin.panelFill,
        Skin.panelFillColor, Skin.glassFill(Skin.skin, 0.78, 0.96), Skin.glassFill(Skin.skin, 0.2, 0.3),
        Skin.matteBackground, Skin.forestDeep1, Skin.forestDeep2, Skin.forestDeep3, Skin.forestDeep4,
        Skin.forestDeep5, Skin.forestDeep6, Skin.forestGreen, Skin.forestMintLight, Skin.forestMint,
        Skin.forestMist, Skin.forestSage, Skin.forestPink, Skin.forestPinkLight, Skin.forestPinkDeep,
        Skin.forestBlush
    ]

    Grid {
        columns: 7
        Repeater {
            model: sheet.colours
            delegate: Item {
                id: swatch
                required property color modelData
                width: 40
                height: 40
                Rectangle { width: 40; height: 20; color: "white" }
                Rectangle { y: 20; width: 40; height: 20; color: "black" }
                Rectangle { anchors.fill: parent; color: swatch.modelData }
            }
        }
    }
}
