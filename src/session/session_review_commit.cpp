// Committing the reviewed lines of the workbench.

#include "core/pipeline.h"
#include "core/remap_optional_indices.h"
#include "core/text_util.h"
#include "session/project_session.h"

#include <cmath>
#include <unordered_map>

namespace vorlane {

namespace {

// Gaps shorter than this close when the lines are committed.
constexpr double kCommitGap = 1.0;
// Seconds. If the previous line ends at 5.000, a start of 4.9995 passes and one of 4.998 is
// refused.
constexpr double kOverlapTolerance = 0.001;
// Seconds a line may run past the media: for a 60 s file an end of 60.25 is still accepted.
constexpr double kBeyondMediaTolerance = 0.25;
// Seconds. A smaller shift of a start or end does not count as an edit.
constexpr double kTimeChange = 0.0005;

QString numbered(int number, const char* rest) {
  return QStringLiteral("第 ") + QString::number(number) + QString::fromUtf8(rest);
}

bool isBlank(const QString& text) { return TextUtil::strip(text).isEmpty(); }

}  // namespace

PipelineQualityReport ProjectSession::remappingReport(const PipelineQualityReport& report,
                                                      const std::vector<int>& sourceIndices) {
  // Each old line's new positions, in increasing order.
  std::unordered_map<int, std::vector<int>> positions;
  for (std::size_t i = 0; i < sourceIndices.size(); ++i) positions[sourceIndices[i]].push_back(static_cast<int>(i));
  PipelineQualityReport remapped = report;
  remapped.suspects = remapOptionalIndices(report.suspects, positions);
  remapped.insertions = remapOptionalIndices(report.insertions, positions);
  remapped.semanticSuspects.clear();
  for (int index : report.semanticSuspects) {
    const auto found = positions.find(index);
    if (found != positions.end())
      remapped.semanticSuspects.insert(remapped.semanticSuspects.end(), found->second.begin(), found->second.end());
  }
  // A correction moves to the first line cut from its line.
  remapped.semanticCorrections = ContextualASRCorrector::changesRestricted(report.semanticCorrections, sourceIndices);
  remapped.suspectRanges.clear();
  return remapped;
}

// Cleans and checks a copy of the lines first, and refuses with a message before any of the task's
// content changes. Only then does it settle translations, items, report and confirmation, in that
// order, because the translation step still compares against the old items_.
void ProjectSession::applyReviewedItems(const std::vector<SubtitleItem>& lines, const std::vector<int>& sourceIndices,
                                        bool confirmChinese, const std::optional<QStringList>& translations) {
  const std::size_t n = lines.size();
  if (n == 0 || sourceIndices.size() != n) {
    setErrorMessage(QStringLiteral("至少需要保留一条中文字幕"));
    return;
  }

  std::vector<SubtitleItem> cleaned;
  cleaned.reserve(n);
  for (const SubtitleItem& line : lines) {
    const QString text = TextUtil::strip(line.text);
    // Character styles are positioned against the untrimmed text, so they are adjusted to the
    // stripped one.
    cleaned.emplace_back(text, line.start, line.end, line.styleOverride, false, 2,
                         CharStyleSpan::adjusting(line.charStyles, line.text, text));
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    SubtitleItem& current = cleaned[i];
    const SubtitleItem& next = cleaned[i + 1];
    // A negative gap counts as short too, so overlaps are trimmed here. A line of 1.0 to 3.0
    // before one starting at 3.6 is stretched to 3.6; a line of 1.0 to 5.0 before one starting at
    // 4.0 is cut to 4.0. The first condition keeps the end after the start.
    if (next.start > current.start && next.start - current.end < kCommitGap) current.end = next.start;
  }

  for (const SubtitleItem& line : cleaned) {
    if (line.text.isEmpty()) {
      setErrorMessage(QStringLiteral("中文字幕不能为空，请补全后再确认"));
      return;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const SubtitleItem& line = cleaned[i];
    const int number = static_cast<int>(i) + 1;
    if (!(std::isfinite(line.start) && line.start >= 0 && std::isfinite(line.end) && line.end > line.start)) {
      setErrorMessage(numbered(number, " 条的入点必须早于出点"));
      return;
    }
    // After the loop that closes gaps, this catches a line that starts no later than the one
    // before it.
    if (i > 0 && line.start < cleaned[i - 1].end - kOverlapTolerance) {
      setErrorMessage(numbered(number, " 条与上一条时间重叠，请调整入点"));
      return;
    }
    // Without media facts, as for an imported subtitle, there is no upper limit.
    if (mediaInfo && line.end > mediaInfo->duration + kBeyondMediaTolerance) {
      setErrorMessage(numbered(number, " 条的出点超过了媒体总时长"));
      return;
    }
  }

  const std::size_t m = items_.size();
  // True only when the counts match and each line still comes from its own position. The
  // comparisons below index items_ by i and rely on this: any other numbering marks the text as
  // changed and skips those loops.
  bool numberingUnchanged = n == m;
  for (std::size_t i = 0; numberingUnchanged && i < n; ++i) numberingUnchanged = sourceIndices[i] == static_cast<int>(i);
  bool textChanged = !numberingUnchanged;
  for (std::size_t i = 0; !textChanged && i < n; ++i) textChanged = cleaned[i].text != items_[i].text;
  bool somethingChanged = textChanged;
  for (std::size_t i = 0; !somethingChanged && i < n; ++i) {
    const SubtitleItem& a = cleaned[i];
    const SubtitleItem& b = items_[i];
    somethingChanged = std::abs(a.start - b.start) > kTimeChange || std::abs(a.end - b.end) > kTimeChange ||
                       a.styleOverride != b.styleOverride || a.charStyles != b.charStyles;
  }

  // Each line keeps its translation while its Chinese is the one the
  // translation was made (or typed) for; a line whose Chinese changed since
  // loses its own, and only its own.
  const std::optional<std::vector<std::optional<QString>>>& sources = reviewDraftTranslationSources_;
  const bool sourcedPerLine = sources && sources->size() == n;
  // Works on a copy and clears entries instead of removing them, so the list stays aligned with
  // the lines. Without one source per line it returns the list as given. The list must hold n
  // entries.
  const auto keptFor = [&](QStringList list) {
    for (std::size_t i = 0; sourcedPerLine && i < n; ++i) {
      QString& translation = list[static_cast<qsizetype>(i)];
      if (isBlank(translation)) continue;
      const std::optional<QString>& source = (*sources)[i];
      if (!source || TextUtil::strip(*source) != cleaned[i].text) translation.clear();
    }
    return list;
  };
  bool lineForLine = true;
  if (english_ && sources) {
    if (static_cast<std::size_t>(english_->size()) != n || !sourcedPerLine) {
      // Nothing tells which translation is whose.
      lineForLine = false;
      setEnglish(std::nullopt);
      clearExportResults();
    } else if (QStringList kept = keptFor(*english_); kept != *english_) {
      setEnglish(std::move(kept));
      clearExportResults();
    }
  }
  // With changed text the caller's translations take over, filtered in the same way. If they are
  // absent or their count is not n, the task is left with none.
  if (lineForLine && textChanged) {
    setEnglish(translations && static_cast<std::size_t>(translations->size()) == n
                   ? std::optional<QStringList>(keptFor(*translations))
                   : std::nullopt);
  }

  // The confirmed texts, taken before the lines move into items.
  QString confirmedText;
  if (confirmChinese) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(n));
    for (const SubtitleItem& line : cleaned) texts.append(line.text);
    confirmedText = texts.join(u'\n');
  }

  if (somethingChanged) {
    setItems(std::move(cleaned));
    clearExportResults();
    // Fewer lines may remain than before, so the preview index is held to the last one.
    setPreviewIndex(std::min(previewIndex_, std::max(static_cast<int>(n) - 1, 0)));
    // Changed numbering also sets somethingChanged, so a new cut cannot miss this remapping.
    if ((!numberingUnchanged || n != m) && report_) setReport(remappingReport(*report_, sourceIndices));
  }

  // Set even when the lines are identical, since confirming or reopening alone is a valid commit.
  setChineseConfirmed(confirmChinese);

  if (confirmChinese) {
    // The names and terms the lines hold, not the everyday words they repeat.
    const QStringList terms = Pipeline::namedTerms(confirmedText);
    if (!terms.isEmpty()) learnGlossaryTerm(terms.join(u'\n'), GlossaryStore::Source::learned);
  }
}

}  // namespace vorlane
