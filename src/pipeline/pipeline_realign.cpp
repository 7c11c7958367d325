/*
 * Turns timed words, with or without a script, into finished subtitle lines and a quality report.
 * A prepared script carries the line budget and the cut sentences, so cutting and aligning work to
 * the same limits. With a script the words are aligned strictly or by the hybrid aligner; without
 * one they are punctuated, segmented, retimed and optionally corrected. These paths end in
 * finalizeItems, which may drop lines. The hybrid and corrected paths then pair old and new lines
 * through itemIndexMap, so that marks made earlier point at the returned lines.
 */
#include "core/pipeline.h"

#include "pipeline/realign_marks.h"
#include "pipeline/realign_script.h"

#include "core/script_reader.h"
#include "core/string_matches.h"
#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "platform/transform/chinese_script_converter.h"
#include "repair/aligner.h"
#include "repair/asr_phonetic_candidate_generator.h"
#include "repair/asr_restart_resolver.h"
#include "repair/post/hybrid_aligner.h"
#include "repair/post/local_punctuation_restorer.h"
#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/segmenter/subtitle_timing_refiner.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"
#include "segmentation/word_breaker/sentence_pauses.h"

#include <cmath>

namespace vorlane {

namespace {

constexpr double alignerMaxGap = 1.0;
// Both ends of two lines must differ by less than this for itemIndexMap to take them as the same
// line. finalizeItems copies times unchanged, so a small allowance is enough; a large one could
// pair a dropped line with a neighbour.
constexpr double indexMapTolerance = 0.0005;

// Used for both refining passes of the path without a script, so lines cut by the resegmenter meet
// the same limits as the first ones. At 12 characters per second, a line of 24 characters asks for
// 2 seconds.
SubtitleTimingRefiner::Options timingOptions() {
  SubtitleTimingRefiner::Options o;
  o.minimumDuration = 0.72;
  o.maximumDuration = 7.0;
  o.maximumCPS = 12.0;
  o.minimumGap = 0;
  return o;
}

SpeechSegmenter::Options segmenterOptions(const Pipeline::LineBudget& budget) {
  SpeechSegmenter::Options o;
  o.target = budget.target;
  o.hardMax = budget.hardMax;
  o.pauseBreak = WordBreaker::kCompleteSentencePause;  // as the punctuation restorer hears a sentence end
  // Merging gets the same ceiling as cutting; a higher value here would ask for joined lines
  // beyond the budget.
  o.mergeMax = budget.hardMax;
  return o;
}

// The hybrid aligner drops weak matches more readily when the script was
// found well before alignment, and keeps more of a script that was not.
HybridAligner::Options hybridOptions(double preAnchorRatio, const Pipeline::LineBudget& budget,
                                     const Pipeline::AudioFlatness& audioFlatness) {
  HybridAligner::Options o;
  o.suspectThreshold = 0.6;
  // The comparison is strict: a ratio of 0.44 gives 0.25, while exactly 0.45 already gives 0.35.
  o.dropThreshold = preAnchorRatio < 0.45 ? 0.25 : 0.35;  // NaN compares false: 0.35
  o.minGapDur = 1.5;
  o.minGapChars = 4;
  o.minInsertedConfidence = 0.65;
  o.lowConfidenceShare = 0.2;
  o.followSpokenWording = true;
  o.spokenRevisionMinConfidence = 0.85;
  o.spokenRevisionMinCharConfidence = 0.8;
  o.spokenReplacementMinCharConfidence = 0.995;
  o.dropUnspokenScriptWords = false;
  o.dropInsertedClips = true;
  o.clipMinAnchorRatio = 0.8;
  o.clipMinSeconds = 3.0;
  o.clipMinChars = 8;
  o.clipMinFlatnessRatio = 2.5;
  o.audioFlatness = audioFlatness;
  o.segmenter = segmenterOptions(budget);
  return o;
}

QString converted(const QString& text, bool toTraditional) {
  const std::optional<QString> out =
      toTraditional ? ChineseScriptConverter::toTraditional(text) : ChineseScriptConverter::toSimplified(text);
  // A conversion that yields nothing, or an empty string for text that was not empty, falls back
  // to the input. The line then stays in its old variant instead of vanishing in the content check
  // of finalizeItems.
  if (!out || (out->isEmpty() && !text.isEmpty())) return text;
  return *out;
}

// Only the text and the two times go into the new item; anything else the source item holds is not
// carried over.
SubtitleItem plainLine(const QString& text, const SubtitleItem& from) { return SubtitleItem(text, from.start, from.end); }

}  // namespace

RealignScript RealignScript::prepare(const QString& scriptText, std::optional<Pipeline::LineBudget> lineBudget,
                                     const std::shared_ptr<CancellationToken>& cancel) {
  RealignScript script;
  script.budget = lineBudget.value_or(Pipeline::defaultLineBudget);
  script.cleaned = ScriptReader::clean(scriptText);
  // A script without Chinese is treated exactly like none.
  script.scripted = TextUtil::containsCJK(script.cleaned);
  // Otherwise the sentences stay empty and traditional stays false, and realignPrepared goes by
  // scripted alone to choose its path.
  if (script.scripted) {
    script.traditional = TextUtil::isMostlyTraditional(script.cleaned);
    script.sentences = SentenceSplitter::split(script.cleaned, script.budget.target, script.budget.hardMax, cancel);
  }
  return script;
}

// Prepares the script for this one run and passes no cancellation token, so the cutting cannot be
// cancelled from here. A caller with several runs over one script prepares it once and calls
// realignPrepared.
Pipeline::Realigned Pipeline::realign(const QString& scriptText, const std::vector<TimedWord>& words, AlignMode mode,
                                      ZhVariant variant, std::optional<LineBudget> lineBudget,
                                      const Ablation& ablation, int /*noScriptMergeOverflow*/, bool resolveASRRestarts,
                                      const AudioFlatness& audioFlatness) {
  return realignPrepared(RealignScript::prepare(scriptText, lineBudget), words, mode, variant, ablation,
                         resolveASRRestarts, audioFlatness);
}

Pipeline::Realigned realignPrepared(const RealignScript& script, const std::vector<TimedWord>& inputWords,
                                    Pipeline::AlignMode mode, Pipeline::ZhVariant variant,
                                    const Pipeline::Ablation& ablation, bool resolveASRRestarts,
                                    const Pipeline::AudioFlatness& audioFlatness) {
  using AlignMode = Pipeline::AlignMode;
  using ZhVariant = Pipeline::ZhVariant;
  const Pipeline::LineBudget budget = script.budget;
  const bool scripted = script.scripted;

  // The words take the script's variant so that they compare with it; the
  // requested variant is applied to the finished lines.
  bool wordsTraditional = false;
  // Two variants are tracked: the one the words are compared in and the one the lines are returned
  // in. A Traditional script with Simplified requested converts the words to Traditional for
  // matching and the finished lines to Simplified. Without a script both are always equal, and
  // auto means Simplified, so finalizeItems has nothing to convert.
  ZhVariant resolved = ZhVariant::simplified;
  if (scripted) {
    wordsTraditional = script.traditional;
    if (variant == ZhVariant::auto_) {
      resolved = wordsTraditional ? ZhVariant::traditional : ZhVariant::simplified;
    } else {
      resolved = variant;
    }
  } else if (variant == ZhVariant::traditional) {
    resolved = ZhVariant::traditional;
    wordsTraditional = true;
  }

  // Restarts are resolved only without a script; with one, the words reach the aligner as they
  // were recognised. Working on a copy leaves the caller's words untouched for another run.
  std::vector<TimedWord> words =
      !scripted && resolveASRRestarts ? ASRRestartResolver::resolve(inputWords) : inputWords;
  const QString pronoun(TextUtil::defaultThirdPersonPronoun);
  for (TimedWord& word : words) {
    // The pronoun is normalised after the conversion, so it is the converted text that ends up
    // with the default form.
    word.text = TextUtil::normalizingThirdPersonPronoun(converted(word.text, wordsTraditional), pronoun);
  }

  Pipeline::Realigned out;
  if (scripted) {
    const QStringList& sentences = script.sentences;
    if (mode == AlignMode::strict) {
      // Strict mode returns without suspects or insertions, so it needs no index map.
      const std::vector<SubtitleItem> aligned =
          Aligner::postprocess(Aligner::align(sentences, words), alignerMaxGap);
      out.report = Pipeline::scriptCoverageReport(sentences, words);
      out.items = Pipeline::finalizeItems(aligned, resolved, wordsTraditional);
      return out;
    }

    // Measured before aligning, because its anchor ratio chooses the drop threshold in
    // hybridOptions.
    const Pipeline::QualityReport pre = Pipeline::scriptCoverageReport(sentences, words);
    HybridAligner::Result hybrid =
        HybridAligner::align(sentences, words, hybridOptions(pre.anchorRatio, budget, audioFlatness));
    const std::vector<HybridAligner::HybridItem> placed = HybridAligner::postprocess(hybrid.items, alignerMaxGap);
    std::vector<SubtitleItem> aligned;
    aligned.reserve(placed.size());
    // One item for each placed line, in the same order, so an index into aligned is also an index
    // into placed.
    for (const HybridAligner::HybridItem& h : placed) aligned.push_back(h.item);

    // The coverage report is the same value as `pre`: the suspect ranges come
    // from it, everything the aligner measures from the aligner.
    out.report = pre;
    out.report.anchorRatio = hybrid.report.anchorRatio;
    out.report.skippedScript = hybrid.report.skippedScript;
    out.items = Pipeline::finalizeItems(aligned, resolved, wordsTraditional);
    // The aligner numbers its own lines; readers take the marks as numbers of
    // the returned lines, so they follow their lines across the clean-up.
    const std::map<int, int> map = Pipeline::itemIndexMap(aligned, out.items);
    out.report.suspects = RealignMarks::remappedPositions(hybrid.report.suspects, map);
    out.report.insertions = RealignMarks::remappedPositions(hybrid.report.insertions, map);
    return out;
  }

  // Punctuation comes before segmentation, and the same punctuated words go to the resegmenter
  // later, so both steps work from one text.
  const std::vector<TimedWord> punctuated = LocalPunctuationRestorer::restore(words);
  std::vector<SubtitleItem> lines = SpeechSegmenter::segment(punctuated, segmenterOptions(budget));
  lines = Aligner::postprocess(lines, alignerMaxGap);
  lines = SubtitleTimingRefiner::refine(std::move(lines), timingOptions());
  lines = ReviewedSubtitleResegmenter::split(lines, punctuated, budget.target, budget.hardMax, {}, true, QString())
              .items;
  // The split can create lines the first pass never saw, so the timing is refined again.
  lines = SubtitleTimingRefiner::refine(std::move(lines), timingOptions());

  // The ratio of 1.0 rests on no comparison with a script; noScript tells readers of the report
  // so.
  out.report = Pipeline::QualityReport({}, 1.0);
  out.report.noScript = true;
  // Without the corrector both semantic lists stay empty. That includes the number check, which
  // runs only inside remappedSuspects.
  if (!ablation.contextualCorrector) {
    out.items = Pipeline::finalizeItems(lines, resolved, wordsTraditional);
    return out;
  }

  const ContextualASRCorrector::Result corrected = ContextualASRCorrector::correct(lines);
  out.items = Pipeline::finalizeItems(corrected.items, resolved, wordsTraditional);
  // The map starts from the corrector's items, since its changes and suspects are numbered by
  // them. remappedSuspects also looks up indices of lines in this map, which holds only while the
  // corrector keeps the number and order of its input lines.
  const std::map<int, int> map = Pipeline::itemIndexMap(corrected.items, out.items);
  out.report.semanticCorrections = RealignMarks::remappedChanges(corrected.changes, map);
  out.report.semanticSuspects = RealignMarks::remappedSuspects(corrected.suspectIndices, lines, map);
  return out;
}

// Returns the lines in their order with unchanged times, which itemIndexMap depends on. The
// content check comes last because removing fillers and trailing punctuation can leave a line with
// nothing to show.
std::vector<SubtitleItem> Pipeline::finalizeItems(const std::vector<SubtitleItem>& items, ZhVariant variant,
                                                  bool sourceTraditional) {
  const bool toTraditional = variant == ZhVariant::traditional;
  // Text already in the requested variant is left alone rather than run through the converter
  // again.
  const bool convert = sourceTraditional != toTraditional;
  std::vector<SubtitleItem> out;
  out.reserve(items.size());
  for (const SubtitleItem& item : items) {
    QString text = TextUtil::removingUninformativeFillers(item.text);
    if (convert) text = converted(text, toTraditional);
    text = TextUtil::removingTrailingSubtitlePunctuation(text);
    if (!TextUtil::containsSubtitleContent(text)) continue;
    out.push_back(plainLine(text, item));
  }
  return out;
}

// Pairs lines in one pass over both lists, so after must be before with some lines left out, in
// the same order. With before at 0–1, 1–2 and 2–3 and after at 0–1 and 2–3, the map is 0 to 0 and
// 2 to 1. A dropped line has no entry, and that is how its marks disappear.
std::map<int, int> Pipeline::itemIndexMap(const std::vector<SubtitleItem>& before,
                                          const std::vector<SubtitleItem>& after) {
  std::map<int, int> map;
  size_t j = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (j < after.size() && std::abs(before[i].start - after[j].start) < indexMapTolerance &&
        std::abs(before[i].end - after[j].end) < indexMapTolerance) {
      map.emplace(static_cast<int>(i), static_cast<int>(j));
      // Moves on only after a match; when a line was dropped, the same finished line waits for the
      // next candidate.
      ++j;
    }
  }
  return map;
}

bool Pipeline::containsNumericRisk(const QString& text) {
  static const QString numeralCharacters = QStringLiteral("零〇一二两三四五六七八九十百千万亿点半第几");
  // Some characters stand in both lists and count as numeral and unit at once. "3万" has one digit,
  // one numeral and a unit, which makes two and a risk; "3元" has a unit but only one digit, so it
  // passes.
  static const QString unitCharacters = QStringLiteral("元万亿千百十分钟小时秒块声道%");
  int digits = 0;
  int numerals = 0;
  bool hasUnit = false;
  for (const QString& c : graphemeClusters(text)) {
    if (TextUtil::isNumericCharacter(c)) ++digits;
    if (numeralCharacters.contains(c)) ++numerals;
    if (unitCharacters.contains(c)) hasUnit = true;
  }
  // A decimal number, the point possibly spaced (ICU's \d takes every decimal digit).
  if (!matches(text, QStringLiteral("\\d\\s*[.]\\s*\\d")).isEmpty()) return true;
  // Without a unit, numerals need four to count, since they are common in ordinary words; two
  // digits are enough either way.
  if (!hasUnit) return digits >= 2 || numerals >= 4;
  return digits >= 2 || digits + numerals >= 2;
}

bool Pipeline::containsLocalAudioReviewRisk(const QString& text) {
  // The phonetic candidates are generated only when the number check finds nothing.
  return containsNumericRisk(text) || !ASRPhoneticCandidateGenerator::reduplicationCandidates(text, 8).isEmpty();
}

}  // namespace vorlane
