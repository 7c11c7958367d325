pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls
import Vorlane.Preview

// The custom page: the personal-style row, then the bilingual page (effects,
// line order and spacing, one text card per language) or the Chinese-only
// page. Each control reads and writes the panel model.
Column {
    id: page

    // Standalone the page shows an empty panel; the style panel gives its own.
    property StylePanelModel model: StylePanelModel {}
    property bool portraitCanvas: false
    property PreviewCanvasView canvas: PreviewCanvasView {}

    spacing: 14
    topPadding: 4
    bottomPadding: 14

    component SectionTitle: Text {
        width: parent ? parent.width : 0
        font.pixelSize: 14
        font.bold: true
        color: page.model.panelInk
    }

    component SectionCard: Rectangle {
        radius: 12
        color: page.model.sectionFill
        border.width: 0.8
        border.color: page.model.sectionBorder
    }

    component SpacingRow: Row {
        spacing: 8
        height: 38
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 88
            text: "字体间距  " + page.model.fontSpacing
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: page.model.dimmedInk
        }
        SegmentedLevelSlider {
            id: spacingSlider
            objectName: "spacingSlider"
            width: Math.max(60, page.width - 24 - 96 - 8)
            from: 0
            to: 20
            step: 1
            segmentCount: 30
            accessibilityName: "字体间距"
            value: page.model.fontSpacing
            onPressedChanged: pressed ? page.model.beginGesture() : page.model.endGesture()
            onEdited: next => {
                page.model.setFontSpacing(next)
                spacingSlider.value = Qt.binding(() => page.model.fontSpacing)
            }
        }
    }

    component TextEffects: Column {
        id: effects
        property bool chinese: true
        spacing: 10
        Text {
            text: "文字效果"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: page.model.dimmedInk
        }
        Row {
            spacing: 18
            StyleTextEffectRow {
                objectName: effects.chinese ? "zhFillRow" : "enFillRow"
                label: "填充"
                model: page.model
                ink: page.model.panelInk
                dimmedInk: page.model.dimmedInk
                flag: !page.model.session ? null : page.model.styleFlagBinding(effects.chinese ? "zhFillEnabled" : "enFillEnabled")
                colour: !page.model.session ? null : page.model.styleColorBinding(effects.chinese ? "zhColor" : "enColor")
            }
            StyleTextEffectRow {
                objectName: effects.chinese ? "zhStrokeRow" : "enStrokeRow"
                label: "描边"
                model: page.model
                ink: page.model.panelInk
                dimmedInk: page.model.dimmedInk
                flag: !page.model.session ? null : page.model.styleFlagBinding(effects.chinese ? "zhStrokeEnabled" : "enStrokeEnabled")
                colour: !page.model.session ? null : page.model.styleColorBinding(effects.chinese ? "zhStrokeColor" : "enStrokeColor")
            }
        }
        Row {
            spacing: 6
            height: 38
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "粗细"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: page.model.dimmedInk
            }
            SegmentedLevelSlider {
                id: widthSlider
                objectName: "strokeWidthSlider"
                width: 180
                from: 1
                to: 8
                step: 1
                segmentCount: 30
                accessibilityName: "描边粗细"
                Accessible.name: "描边粗细，当前 " + page.model.strokeWidth
                value: page.model.strokeWidth
                onPressedChanged: pressed ? page.model.beginGesture() : page.model.endGesture()
                onEdited: next => {
                    page.model.setStrokeWidth(next)
                    widthSlider.value = Qt.binding(() => page.model.strokeWidth)
                }
            }
        }
    }

    component FontRow: Row {
        id: fontRow
        property bool chinese: true
        property real menuWidth: 205
        property real menuHeight: 32
        spacing: 0
        height: menuHeight
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            text: "字体"
            font.pixelSize: 13
            font.weight: Font.Medium
            color: page.model.dimmedInk
        }
        GreenSelectionMenu {
            objectName: fontRow.chinese ? "zhFontMenu" : "enFontMenu"
            title: fontRow.chinese ? page.model.chineseFontLabel : page.model.secondLanguageFontLabel
            options: fontRow.chinese ? page.model.chineseFontOptions : page.model.secondLanguageFontOptions
            optionFontNames: fontRow.chinese ? page.model.chineseFontNames : page.model.secondLanguageFontNames
            maximumWidth: fontRow.menuWidth
            labelHeight: fontRow.menuHeight
            labelFontSize: 14
            onSelected: option => fontRow.chinese ? page.model.selectChineseFont(option)
                                                  : page.model.selectSecondLanguageFont(option)
        }
    }

    component BackgroundTile: StyleEffectTile {
        objectName: "backgroundTile"
        width: parent ? parent.width : 0
        color: page.model.tileFill
        name: "字幕背景"
        colourLabel: "字幕背景"
        caption: on ? "纯色" : "透明"
        valueLabel: page.model.backgroundAlphaLabel
        flag: !page.model.session ? null : page.model.styleFlagBinding("backgroundEnabled")
        colour: !page.model.session ? null : page.model.styleColorBinding("backgroundColor")
        value: page.model.backgroundAlpha
        from: 0
        to: 1
        step: 0.01
        accessibilityName: "字幕背景透明度"
        ink: page.model.panelInk
        dimmedInk: page.model.dimmedInk
        onHeld: pressed => pressed ? page.model.beginGesture() : page.model.endGesture()
        onEdited: value => page.model.setBackgroundAlpha(value)
    }

    component GlowTile: StyleEffectTile {
        objectName: "glowTile"
        width: parent ? parent.width : 0
        color: page.model.tileFill
        name: "荧光效果"
        colourLabel: "荧光"
        valueLabel: "强度 " + page.model.glowRadius
        flag: !page.model.session ? null : page.model.styleFlagBinding("glowEnabled")
        colour: !page.model.session ? null : page.model.styleColorBinding("glowColor")
        value: page.model.glowRadius
        from: 2
        to: 20
        step: 1
        accessibilityName: "荧光强度"
        ink: page.model.panelInk
        dimmedInk: page.model.dimmedInk
        onHeld: pressed => pressed ? page.model.beginGesture() : page.model.endGesture()
        onEdited: value => page.model.setGlowRadius(value)
    }

    // The personal-style row.
    Row {
        width: page.width
        spacing: 10
        height: 38
        PersonalStyleButtonStyle {
            objectName: "saveStyleButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "保存当前样式"
            onClicked: page.model.saveCurrentStyle()
        }
        GreenSelectionMenu {
            objectName: "personalMenu"
            anchors.verticalCenter: parent.verticalCenter
            title: page.model.personalMenuTitle
            options: page.model.personalStyleNames
            maximumWidth: 158
            labelHeight: 38
            labelFontSize: 13
            usesFixedWidth: true
            foregroundColor: page.model.panelInk
            enabled: page.model.personalMenuEnabled
            opacity: page.model.personalMenuOpacity
            onSelected: option => page.model.applyPersonalStyle(option)
        }
        Row {
            objectName: "feedback"
            anchors.verticalCenter: parent.verticalCenter
            visible: page.model.styleActionFeedback.length > 0
            spacing: 4
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; size: 12; color: page.model.panelInk }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: page.model.styleActionFeedback
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: page.model.panelInk
            }
        }
    }

    // Chinese-only page.
    SectionCard {
        visible: !page.model.bilingual
        width: page.width
        height: chinesePage.implicitHeight + 24
        Column {
            id: chinesePage
            objectName: "chinesePage"
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 14
            SectionTitle { text: "中文样式" }
            StyleSizeRow {
                objectName: "zhSizeRow"
                value: page.model.zhSize
                maximum: 200
                ink: page.model.dimmedInk
                sliderWidth: Math.max(60, chinesePage.width - 88 - 48 - 12)
                onEdited: value => page.model.setZhSize(value)
                onStepped: direction => page.model.stepZhSize(direction)
                onHeld: pressed => pressed ? page.model.beginGesture() : page.model.endGesture()
            }
            SpacingRow {}
            FontRow { chinese: true; menuWidth: page.portraitCanvas ? 240 : 205; menuHeight: 36 }
            TextEffects { chinese: true }
            BackgroundTile {}
            GlowTile {}
            PositionPresetRow { objectName: "zhPositionPresets"; canvas: page.canvas }
        }
    }

    // Bilingual page.
    Column {
        visible: page.model.bilingual
        width: page.width
        spacing: 14

        SectionCard {
            width: page.width
            height: effectsSection.implicitHeight + 24
            Column {
                id: effectsSection
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                SectionTitle { text: "画面效果" }
                BackgroundTile {}
                GlowTile {}
                PositionPresetRow { objectName: "positionPresets"; canvas: page.canvas }
            }
        }

        SectionCard {
            width: page.width
            height: layoutSection.implicitHeight + 24
            Column {
                id: layoutSection
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                SectionTitle { text: "双语排版" }
                Row {
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        text: "上下顺序"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: page.model.dimmedInk
                    }
                    ReviewChipButtonStyle {
                        objectName: "chineseOnTopChip"
                        text: "中文在上"
                        selected: !page.model.secondLanguageOnTop
                        onClicked: page.model.setSecondLanguageOnTop(false)
                    }
                    ReviewChipButtonStyle {
                        objectName: "languageOnTopChip"
                        text: page.model.languageName + "在上"
                        selected: page.model.secondLanguageOnTop
                        onClicked: page.model.setSecondLanguageOnTop(true)
                    }
                }
                SpacingRow {}
            }
        }

        Repeater {
            model: [true, false]
            delegate: SectionCard {
                id: textCard
                required property bool modelData
                width: page.width
                height: Math.max(124, cardColumn.implicitHeight + 24)
                Column {
                    id: cardColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 14
                    SectionTitle { text: textCard.modelData ? "中文" : page.model.languageName }
                    StyleSizeRow {
                        objectName: textCard.modelData ? "zhSizeRow" : "enSizeRow"
                        value: textCard.modelData ? page.model.zhSize : page.model.enSize
                        maximum: textCard.modelData ? 200 : 160
                        ink: page.model.dimmedInk
                        sliderWidth: Math.max(60, cardColumn.width - 88 - 48 - 12)
                        onEdited: value => textCard.modelData ? page.model.setZhSize(value) : page.model.setEnSize(value)
                        onStepped: direction => textCard.modelData ? page.model.stepZhSize(direction)
                                                                   : page.model.stepEnSize(direction)
                        onHeld: pressed => pressed ? page.model.beginGesture() : page.model.endGesture()
                    }
                    FontRow { chinese: textCard.modelData; menuHeight: page.portraitCanvas ? 36 : 32 }
                    TextEffects { chinese: textCard.modelData }
                }
            }
        }
    }
}
