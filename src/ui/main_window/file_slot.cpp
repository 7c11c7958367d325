/*
 * Derives what an input card shows from its content, the hover state and the skin, keeping no
 * state of its own. The two text functions pick the wording by title and by whether the slot holds
 * anything, and fileSlotLook() returns the complete set of colours. A change of content, hover or
 * skin therefore needs a fresh call.
 */
#include "ui/main_window/file_slot.h"

#include "appearance/skin_palette.h"

#include <QFileInfo>

namespace vorlane {

namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// The texts below are chosen by comparing titles, so these must match the slots' titles exactly;
// an unmatched empty slot shows its placeholder and no detail line.
const QString scriptTitle = QStringLiteral("逐字稿");
const QString subtitleTitle = QStringLiteral("已有字幕");

}  // namespace

QString fileSlotValueText(const FileSlotContent& slot) {
  // A path wins over the filled flag, so a slot with both shows the file name.
  if (slot.path) return QFileInfo(*slot.path).fileName();
  if (slot.filled) return QStringLiteral("已粘贴文本");
  if (slot.title == scriptTitle) return QStringLiteral("可选");
  if (slot.title == subtitleTitle) return QStringLiteral("SRT / VTT");
  return slot.placeholder;
}

QString fileSlotDetailText(const FileSlotContent& slot) {
  if (slot.path || slot.filled) return {};
  if (slot.title == scriptTitle) return QStringLiteral("不提供也可直接生成");
  if (slot.title == subtitleTitle) return QStringLiteral("可直接转换或翻译");
  return {};
}

FileSlotLook fileSlotLook(const FileSlotContent& slot, bool hovering, AppSkin skin) {
  const bool forest = skin == AppSkin::forest;
  const bool content = slot.hasContent();
  FileSlotLook look;
  look.tileFill = content ? at(skinAccent(skin), 0.1) : at(skinChipFill(skin), 0.42);
  look.symbol = content ? QStringLiteral("checkmark") : slot.icon;
  look.symbolInk = content ? skinAccent(skin) : skinChipInk(skin);
  look.titleInk = at(skinBodyInk(skin), forest ? 0.86 : 0.84);
  look.valueInk = content ? skinTitleInk(skin) : at(skinBodyInk(skin), 0.96);
  look.detailInk = look.titleInk;
  // Content outranks hover: a filled card keeps its accent border under the pointer, and hovering
  // then shows only in the gradient and the shadow.
  if (content)
    look.border = at(skinAccent(skin), 0.32);
  else if (hovering)
    look.border = forest ? at(skinDeepAccent(skin), 0.38) : rgb(0.36, 0.42, 0.5, 0.38);
  else
    look.border = at(skinHairline(skin), 0.76);
  // In forest, hovering strengthens only the end colour; the other skins strengthen both ends.
  if (forest) {
    look.gradientStart = at(skinGlassFill(skin, 0.78, 0.96), 0.94);
    look.gradientEnd = at(at(skinAccent(skin), 0.1), hovering ? 0.48 : 0.34);
  } else {
    look.gradientStart = rgb(0.96, 0.97, 0.98, hovering ? 0.88 : 0.74);
    look.gradientEnd = rgb(0.78, 0.81, 0.85, hovering ? 0.62 : 0.48);
  }
  look.materialOpacity = forest ? 0 : 0.3;
  look.shadow = {at(skinShadow(skin), 0.42), hovering ? 8.0 : 5.0, QPointF(0, hovering ? 5 : 3)};
  return look;
}

PressTransform pressableCardTransform(bool pressed) { return pressed ? PressTransform{0.975, 2} : PressTransform{}; }

}  // namespace vorlane
