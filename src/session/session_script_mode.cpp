// Switching a task's Chinese script and its subtitle mode from the
// inspector's header: both invalidate what was exported before.

#include "session/project_session.h"

#include "core/text_util.h"
#include "core/user_defaults.h"
#include "platform/transform/characters.h"

namespace vorlane {
namespace {

// Each line is rebuilt rather than edited, so the caller's vector stays untouched. Start, end and
// style override carry over; the two arguments after the override are constants, not values read
// from the source line.
std::vector<SubtitleItem> converted(const std::vector<SubtitleItem>& lines, PipelineZhVariant variant) {
  std::vector<SubtitleItem> out;
  out.reserve(lines.size());
  const auto convert = [variant](const QString& text) { return ProjectSession::convertedToVariant(text, variant); };
  for (const SubtitleItem& line : lines) {
    ProjectSession::ConvertedText c = ProjectSession::convertingText(line.text, line.charStyles, convert);
    out.emplace_back(std::move(c.text), line.start, line.end, line.styleOverride, false, 2, std::move(c.charStyles));
  }
  return out;
}

}  // namespace

// Any value except traditional, auto_ included, converts to simplified, so applyChineseVariant
// turns auto_ away before it gets here.
QString ProjectSession::convertedToVariant(const QString& text, PipelineZhVariant variant) {
  return variant == PipelineZhVariant::traditional ? TextUtil::toTraditional(text) : TextUtil::toSimplified(text);
}

ProjectSession::ConvertedText ProjectSession::convertingText(const QString& text,
                                                             const std::vector<CharStyleSpan>& spans,
                                                             const std::function<QString(const QString&)>& convert) {
  ConvertedText out{convert(text), {}};
  // The spans were laid over the old text, so they are kept only while the character count is
  // unchanged. Four characters that become four keep their styling; four that become five come
  // back with no spans at all.
  if (characterCount(out.text) == characterCount(text)) out.charStyles = spans;
  return out;
}

void ProjectSession::applyChineseVariant(PipelineZhVariant variant) {
  // These two cases return before anything changes, so choosing the current script again does not
  // cost the task its confirmation or its export results.
  if (variant == PipelineZhVariant::auto_ || variant == zhVariant_) return;
  setItems(converted(items_, variant));
  // The review draft holds its own copy of the lines and needs the same conversion, or it would
  // stay in the old script beside items_.
  if (reviewDraftItems_) setReviewDraftItems(converted(*reviewDraftItems_, variant));
  setZhVariant(variant);
  setChineseConfirmed(false);
  clearExportResults();
}

void ProjectSession::enableBilingual(Translator::TargetLanguage language) {
  // The setter's reaction drops the translations when the language changes.
  setTargetLanguage(language);
  setSubtitleMode(SubtitleMode::bilingual);
  // The mode is stored by its raw text, the same spelling subtitleModeFromRaw reads back.
  userDefaults().set(QStringLiteral("vorl.lastSubtitleMode"), rawValue(SubtitleMode::bilingual));
  clearExportResults();
}

void ProjectSession::switchToChineseOnly() {
  setSubtitleMode(SubtitleMode::chinese);
  // Automatic translation is switched off with the mode, so confirming the Chinese text later does
  // not start a translation for a task that shows none.
  setAutoTranslateAfterChineseConfirmation(false);
  userDefaults().set(QStringLiteral("vorl.lastSubtitleMode"), rawValue(SubtitleMode::chinese));
  clearExportResults();
}

}  // namespace vorlane
