#pragma once

// One input card of the import screen (media, script, existing subtitles):
// the texts it shows and its look for the content and hover state.

#include "appearance/app_skin.h"
#include "appearance/button_styles.h"

#include <QColor>
#include <QString>

#include <optional>

namespace vorlane {

struct FileSlotContent {
  QString title;               // "音频 / 视频", "逐字稿", "已有字幕"
  std::optional<QString> path; // the file held
  QString placeholder;
  bool filled = false;         // content without a file (pasted script)
  QString icon;                // shown while empty

  bool hasContent() const { return path.has_value() || filled; }
};

// The file's name, "已粘贴文本", "可选", "SRT / VTT", else the placeholder.
QString fileSlotValueText(const FileSlotContent& slot);
// The third line of an empty script or subtitle slot; empty otherwise.
QString fileSlotDetailText(const FileSlotContent& slot);

struct FileSlotLook {
  QColor tileFill;
  QString symbol;
  QColor symbolInk;
  QColor titleInk;
  QColor valueInk;
  QColor detailInk;
  QColor border;
  QColor gradientStart;  // top-leading
  QColor gradientEnd;    // bottom-trailing
  double materialOpacity = 0;
  ButtonShadow shadow;
};
FileSlotLook fileSlotLook(const FileSlotContent& slot, bool hovering, AppSkin skin);

// The pressed card shrinks to 0.975 and sinks 2 points.
struct PressTransform {
  double scale = 1;
  double offsetY = 0;
};
PressTransform pressableCardTransform(bool pressed);

}  // namespace vorlane
