#include "ui/main_window/subtitle_count_badge.h"

#include "platform/transform/characters.h"

namespace vorlane {

namespace {

// Units that never join a neighbour into one grapheme: printable ASCII and
// its white space, CJK ideographs, CJK punctuation and full-width forms.
// Subtitle text is almost all of these, and counting them needs no break
// iterator.
bool standsAlone(char16_t u) {
  return (u >= 0x20 && u < 0x7F) || u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0x4E00 && u <= 0x9FFF) ||
         (u >= 0x3000 && u <= 0x3029) || (u >= 0xFF01 && u <= 0xFF5E);
}

}  // namespace

int SubtitleCountBadge::visibleCharacters(const QString& text) {
  int count = 0;
  bool simple = true;
  for (const QChar c : text) {
    if (!standsAlone(c.unicode())) {
      simple = false;
      break;
    }
    if (!c.isSpace()) ++count;
  }
  if (simple) return count;

  count = 0;
  const std::vector<int> bounds = graphemeBoundaries(text);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    const char32_t first = firstScalar(text.mid(bounds[i], bounds[i + 1] - bounds[i]));
    if (!QChar::isSpace(first)) ++count;
  }
  return count;
}

SubtitleCountBadge::Counts SubtitleCountBadge::counts() const {
  Counts out;
  out.lines = static_cast<int>(items.size());
  for (const SubtitleItem& item : items) out.characters += visibleCharacters(item.text);
  return out;
}

QString SubtitleCountBadge::accessibilityLabel(Counts counts) {
  return QStringLiteral("共 %1 条字幕，%2 个字").arg(counts.lines).arg(counts.characters);
}

}  // namespace vorlane
