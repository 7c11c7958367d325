import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The feedback form's category chips: an adaptive grid of cells at least
// 112 points wide; the selected chip in the accent.
Column {
    id: selector

    property FeedbackView form: null

    spacing: 9
    topPadding: 2
    bottomPadding: 2

    Text { text: "问题类型"; font.pixelSize: 13; color: Skin.titleInk }
    Flow {
        id: chips
        width: selector.width
        spacing: 8
        readonly property int columns: Math.max(1, Math.floor((width + 8) / (112 + 8)))
        readonly property real cell: (width - (columns - 1) * 8) / columns
        CategoryChip { form: selector.form; index: 0; width: chips.cell }
        CategoryChip { form: selector.form; index: 1; width: chips.cell }
        CategoryChip { form: selector.form; index: 2; width: chips.cell }
        CategoryChip { form: selector.form; index: 3; width: chips.cell }
        CategoryChip { form: selector.form; index: 4; width: chips.cell }
        CategoryChip { form: selector.form; index: 5; width: chips.cell }
        CategoryChip { form: selector.form; index: 6; width: chips.cell }
        CategoryChip { form: selector.form; index: 7; width: chips.cell }
    }

    component CategoryChip: AbstractButton {
        id: chip
        property FeedbackView form: null
        property int index: 0
        readonly property var entry: form ? form.categories[index] : ({ value: "", label: "" })
        readonly property bool selected: form !== null && form.category === entry.value
        objectName: "vorl.feedback.chip." + entry.value
        height: 30
        text: entry.label
        Accessible.name: entry.label
        Accessible.selected: selected
        onClicked: if (form) form.category = entry.value
        background: Rectangle {
            radius: 6
            color: chip.selected ? Skin.accent : Skin.glassFill(Skin.skin, 0.78, 0.96)
            border.width: 1
            border.color: chip.selected ? Skin.accent : Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.18 : 0.12)
        }
        contentItem: Text {
            text: chip.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            font.weight: Font.Medium
            color: chip.selected ? "white" : Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
        }
    }
}
