#pragma once

// Small builders for tests that feed plain text lines through the repair passes.

#include "core/subtitle_item.h"

#include <QString>

#include <string>
#include <vector>

namespace vorlane::test {

// One item per text, one second long, half a second apart.
inline std::vector<SubtitleItem> lines(const std::vector<const char*>& texts) {
  std::vector<SubtitleItem> items;
  double t = 0;
  for (const char* text : texts) {
    items.emplace_back(QString::fromUtf8(text), t, t + 1.0);
    t += 1.5;
  }
  return items;
}

inline std::vector<std::string> textsOf(const std::vector<SubtitleItem>& items) {
  std::vector<std::string> texts;
  for (const SubtitleItem& item : items) texts.push_back(item.text.toStdString());
  return texts;
}

inline std::vector<std::string> strings(const std::vector<const char*>& texts) {
  return std::vector<std::string>(texts.begin(), texts.end());
}

}  // namespace vorlane::test
