/*
 * Takes recognised lines through proofreading, a second hearing of doubtful lines and a new cut.
 * runReviewStages sets the order: acceptProofreading builds a ReviewState from the reply,
 * applyRescue updates it from the audio, and resegmentReview turns it into lines, report and
 * audit. The indices in the state refer to the lines before the new cut and are moved onto the new
 * lines only at the end. The translator is passed in, and openReview is the way to obtain one.
 */
#include "evaluation/review_stages.h"

#include "core/cancellation_token.h"
#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"
#include "segmentation/segmenter/subtitle_timing_refiner.h"
#include "session/domain_error.h"
#include "session/proofread_reply.h"

#include <QUuid>

#include <algorithm>

namespace vorlane::EvalRunner {

namespace {

constexpr size_t kRescuedLines = 8;

// A missing rescue model is not a sign-in problem: say which file is missing.
Error rescueModelMissing(const Toolchain& toolchain) {
  // Without a recorded file name the message falls back to the setting's own name.
  const QString named = toolchain.semanticRescueModelRequested.value_or(QStringLiteral("semanticRescueModel"));
  return Error("EvalRunner.RunError", "semanticRescueModelMissing",
               QStringLiteral("缺少 Full 局部复核模型文件：") + named);
}

}  // namespace

Translator openReview(const Toolchain& toolchain) {
  // Tested before the translator is made, so a missing model is reported even when there is no
  // signed-in account either.
  if (!toolchain.semanticRescueModel) throw rescueModelMissing(toolchain);
  std::optional<Translator> translator = Translator::make(true);
  if (!translator) throw Translator::TranslateError::notLoggedIn();
  return *std::move(translator);
}

QString proofreadDialectMode(const Config& config) {
  return config.dialectMode == QStringLiteral("mandarin") ? QStringLiteral("mandarin") : QStringLiteral("preserve");
}

ReviewState acceptProofreading(const std::vector<SubtitleItem>& lines, const PipelineQualityReport& report,
                               const Translator::ProofreadResult& reply, bool mandarin, bool fullRescue) {
  ReviewState state;
  for (const SubtitleItem& line : lines) state.sent.push_back(line.text);
  // Sentences and lines are paired by index from here on, so a reply of another length could not
  // be matched to its lines.
  if (reply.sentences.size() != state.sent.size()) throw Translator::TranslateError::badResponse();
  state.reviewed = reply.sentences;
  state.lines = lines;
  // The state starts from what the report already holds; later corrections, suspects and rescues
  // are added to these.
  state.corrections = report.semanticCorrections;
  state.suspects = report.semanticSuspects;
  state.rescueCount = report.semanticAudioRescueCount;

  // The set merges both sources without duplicates: {2, 5} from the reply and {5, 7} from the
  // report give {2, 5, 7}.
  std::set<int> doubted(reply.suspectIndices.begin(), reply.suspectIndices.end());
  doubted.insert(report.semanticSuspects.begin(), report.semanticSuspects.end());
  if (fullRescue)
    for (int i = 0; i < int(lines.size()); ++i) doubted.insert(i);
  // Candidates and their wordings are worked out from the texts as sent. Lines that
  // applyProofreadReply repairs join the candidates only afterwards.
  state.audioCandidates = reviewableSuspects(doubted, state.sent);
  state.candidateLists =
      reviewCandidateSentences(state.sent, reply.sentences, reply.candidateSentences, state.audioCandidates);

  const ProofreadApplication applied = applyProofreadReply(state.sent, reply, mandarin);
  // Only the text is replaced; the other fields of each line stay as they came in.
  for (size_t i = 0; i < state.lines.size(); ++i) state.lines[i].text = applied.texts[qsizetype(i)];
  state.corrections.insert(state.corrections.end(), applied.changes.begin(), applied.changes.end());
  for (const int line : applied.repairedLines) {
    // The report may already name this line, and a suspect must be listed once. The set below
    // needs no such test.
    if (std::find(state.suspects.begin(), state.suspects.end(), line) == state.suspects.end())
      state.suspects.push_back(line);
    state.audioCandidates.insert(line);
  }
  // Repaired lines were appended at the end, so the ascending order has to be restored.
  std::sort(state.suspects.begin(), state.suspects.end());
  return state;
}

std::vector<int> rescueIndices(const ReviewState& state) {
  std::vector<int> indices(state.audioCandidates.begin(), state.audioCandidates.end());
  // The set iterates in ascending order, so the lowest indices are kept. Only this copy is cut:
  // with 11 candidates, 8 are heard again while the audit still lists 11.
  if (indices.size() > kRescuedLines) indices.resize(kRescuedLines);
  return indices;
}

void applyRescue(ReviewState& state, const std::vector<WhisperRunner::SemanticAudioRevision>& revisions) {
  // The lines are moved out here, so state.lines must not be read until the next statement refills
  // it.
  AudioRevisionOutcome revised = applyAudioRevisions(std::move(state.lines), revisions);
  state.lines = std::move(revised.items);
  for (size_t k = 0; k < revised.changes.size(); ++k) {
    // changes and revisedLines run in parallel: entry k of both describes the same revision.
    const ContextualASRCorrector::Change& change = revised.changes[k];
    state.corrections.push_back(change);
    ++state.rescueCount;
    const int line = revised.revisedLines[k];
    state.suspects.erase(std::remove(state.suspects.begin(), state.suspects.end(), line), state.suspects.end());
    state.audioChanges.push_back({line, change.original, change.replacement});
  }
}

ReviewedLines resegmentReview(const ReviewState& state, const std::vector<TimedWord>& words,
                              const LineMetrics::Budget& budget, const PipelineQualityReport& report) {
  std::set<int> corrected;
  for (const auto& change : state.corrections) corrected.insert(change.itemIndex);
  ReviewedSubtitleResegmenter::Result cut = ReviewedSubtitleResegmenter::split(
      state.lines, words, budget.target, budget.hardMax, corrected, true, QString());
  // This check must precede the refining below, which moves cut.items away.
  if (!ReviewedSubtitleResegmenter::preservesContent(state.lines, cut.items))
    throw DomainError(QStringLiteral("SubtitleTimeline"), 1, QStringLiteral("重分段改变了字幕内容顺序或数量"));

  // The refiner's defaults are the review's: 0.72 s to 7 s, 12 columns a second, no gap.
  const SubtitleTimingRefiner::Options timing;
  ReviewedLines out;
  out.lines = SubtitleTimingRefiner::refine(std::move(cut.items), timing);
  out.report = report;
  out.report.semanticAudioRescueCount = state.rescueCount;
  // cut.sourceIndices is still intact here, since only the items were moved. It links the new
  // lines to the old ones, so that suspects and corrections can follow.
  reindexReport(out.report, cut.sourceIndices, std::set<int>(state.suspects.begin(), state.suspects.end()),
                state.corrections);

  out.audit.textReviewed = state.reviewed;
  // These are the texts after proofreading and rescue but before the cut, so the audit's line
  // indices refer to this list.
  for (const SubtitleItem& line : state.lines) out.audit.accepted.push_back(line.text);
  out.audit.audioCandidateIndices.assign(state.audioCandidates.begin(), state.audioCandidates.end());
  out.audit.audioChanges = state.audioChanges;
  out.audit.audioCoverage = QStringLiteral("production-local-full");
  return out;
}

ReviewedLines runReviewStages(const Translator& translator, WhisperRunner& whisper, const QString& media,
                              const Config& config, const PipelineProcessResult& result,
                              const LineMetrics::Budget& budget, const std::function<void(const QString&)>& onProgress,
                              const std::shared_ptr<CancellationToken>& cancel) {
  if (onProgress) onProgress(QStringLiteral("DeepSeek 语义审校"));
  QStringList sentences;
  // One sentence per line, in line order, which acceptProofreading relies on when it pairs the
  // reply with the lines.
  for (const SubtitleItem& line : result.items) sentences.push_back(line.text);
  const Translator::ProofreadResult reply = translator.proofreadChinese(
      sentences, QUuid::createUuid().toString(QUuid::WithoutBraces), proofreadDialectMode(config), cancel);

  const bool mandarin = config.dialectMode == QStringLiteral("mandarin");
  // Only the exact value "1" turns this on; an unset variable reads as an empty string.
  const bool fullRescue = qEnvironmentVariable("VORL_ENABLE_FULL_RESCUE") == QLatin1String("1");
  ReviewState state = acceptProofreading(result.items, result.report, reply, mandarin, fullRescue);

  if (!state.audioCandidates.empty()) {
    if (onProgress) onProgress(QStringLiteral("Full 局部复核"));
    // A cancellation that arrived during proofreading stops the review here, before the audio work
    // starts.
    CancellationToken::throwIfCancelled(cancel);
    whisper.setTaskCancellation(cancel);
    // The lines passed already carry the accepted proofreading, while state.sent still holds the
    // texts from before it.
    const std::vector<WhisperRunner::SemanticAudioRevision> revisions =
        whisper.rescueSemanticSuspects(media, state.lines, result.words, rescueIndices(state), state.reviewed,
                                       state.sent, state.candidateLists, mandarin, std::nullopt, {});
    applyRescue(state, revisions);
  }
  return resegmentReview(state, result.words, budget, result.report);
}

}  // namespace vorlane::EvalRunner
