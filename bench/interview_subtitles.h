#pragma once

// A long bilingual interview for the export benchmarks: `count` lines of
// 2.1 s every 2.4 s cycling through five Chinese lines (one long enough to
// wrap) and their translations.

#include "core/subtitle_item.h"

#include <QStringList>

#include <vector>

namespace vorlane::bench {

inline std::vector<SubtitleItem> interviewItems(int count) {
  static const QString lines[] = {
      QStringLiteral("今天我们来聊一聊这部电影的拍摄过程，还有背后那些不为人知的故事"),
      QStringLiteral("其实一开始并没有想到会这么顺利"), QStringLiteral("大家好，欢迎回到我们的节目"),
      QStringLiteral("这一段的配乐是 2019 年录制的"), QStringLiteral("他说：“我们明天再试一次。”")};
  std::vector<SubtitleItem> items;
  items.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) items.emplace_back(lines[i % 5], i * 2.4, i * 2.4 + 2.1);
  return items;
}

inline QStringList interviewTranslations(int count) {
  static const QString lines[] = {
      QStringLiteral("Today let's talk about how this film was shot, and the stories nobody has heard behind it"),
      QStringLiteral("Honestly, we never expected it to go so smoothly"),
      QStringLiteral("Hello everyone, welcome back to the show"),
      QStringLiteral("The music in this part was recorded in 2019"),
      QStringLiteral("He said: \"We'll try again tomorrow.\"")};
  QStringList out;
  for (int i = 0; i < count; ++i) out.append(lines[i % 5]);
  return out;
}

}  // namespace vorlane::bench
