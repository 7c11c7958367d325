#pragma once

// Subtitle lines of real spoken Chinese, every one different: windows of 8 to
// 24 characters taken at places drawn by a fixed-seed generator from the
// sentences of line_quality_sentences.txt, 2.1 s every 2.4 s. The file's
// folder is VORLANE_BENCH_SOURCE_DIR.

#include "core/subtitle_item.h"
#include "platform/transform/characters.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace vorlane::bench {

inline std::vector<SubtitleItem> distinctLines(int count) {
  QFile file(QStringLiteral(VORLANE_BENCH_SOURCE_DIR "/line_quality_sentences.txt"));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
    return {};
  }
  QString text;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (!line.trimmed().isEmpty() && !line.startsWith(u'#')) text += line.trimmed();
  }
  text.remove(QRegularExpression(QStringLiteral("[{}]")));  // the span marks of the line-quality cases
  const QStringList chars = graphemeClusters(text);

  // A 64-bit linear congruential generator: the same lines on every machine.
  std::uint64_t state = 20261229;
  const auto next = [&state](int bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(bound));
  };
  QSet<QString> seen;
  std::vector<SubtitleItem> items;
  items.reserve(static_cast<std::size_t>(count));
  while (static_cast<int>(items.size()) < count && chars.size() > 24) {
    const int length = 8 + next(17);
    const QString line = chars.mid(next(static_cast<int>(chars.size()) - length), length).join(QString()).trimmed();
    if (line.isEmpty() || seen.contains(line)) continue;
    seen.insert(line);
    const double start = static_cast<double>(items.size()) * 2.4;
    items.emplace_back(line, start, start + 2.1);
  }
  return items;
}

}  // namespace vorlane::bench
