// Every decision of the Full review is a pure function that never fails: random
// short texts of the characters the rules look at (doubled words, numerals,
// negations, brackets, instruction phrases, combining marks, characters beyond
// the BMP) and odd timings must give an answer, never an out-of-range access.

#include "engines/whisper_runner.h"
#include "platform/language/word_dictionary.h"
#include "semantic_review/audio_reduplication.h"
#include "semantic_review/evidence_measures.h"
#include "semantic_review/lexical_repair_from_audio.h"
#include "semantic_review/review_comparison.h"
#include "semantic_review/window_item_evaluation.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vorlane {
namespace {

TEST(ReviewRobustnessTest, RandomTextsAndTimesAlwaysGiveAnAnswer) {
  WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/semantic_review/review_words.txt"));
  const std::u32string alphabet = U"我们去公园圆玩慢地看一下爸妈来了不没3３二两，。！（）《》\"a Zé\u0301字幕\U00020000 的了";
  std::mt19937 random(1);
  auto text = [&](int longest) {
    QString s;
    const int n = static_cast<int>(random() % static_cast<unsigned>(longest + 1));
    for (int i = 0; i < n; ++i) {
      const char32_t c = alphabet[random() % alphabet.size()];
      s.append(QString::fromUcs4(&c, 1));
    }
    return s;
  };
  for (int round = 0; round < 2000; ++round) {
    const QString a = text(8), b = text(8), c = text(8), d = text(8);
    const Scalars sa = comparisonScalars(a), sb = comparisonScalars(b), sc = comparisonScalars(c);
    WhisperRunner::bestEvidenceBackedSemanticCandidate(a, b, c, d, {text(8), text(8)}, (random() % 100) / 100.0,
                                                       0.6 + (random() % 40) / 100.0, random() % 2 == 0);
    WhisperRunner::strictWindowConsensusCandidate(a, b, c, d);
    WhisperRunner::bestSemanticCandidateSpan(a + b + c, a, d);
    audioReduplication(a, b);
    transplantingSubstitutions(a, b, c);
    restoringDroppedLeadingCharacters(a, b, c);
    agreedSubstitutions(a, b, c);
    lexicalRepairFromAudio(a, b);
    changedSpanWordCoverage(a, b);
    audioCoversDraftEdits(sa, sb, sc);
    introducesAdjacentRepetition(sa, sb, sc);
    hasAdjacentRepeat(sa, static_cast<int>(random() % 10) - 3, static_cast<int>(random() % 4));
    reduplicationMatches(sa, sb, static_cast<int>(random() % 6));

    // A line ending before it starts and a word ending before it starts among them.
    const std::vector<SubtitleItem> items{SubtitleItem(a, 0, 2), SubtitleItem(b, 2.5, 4), SubtitleItem(c, 1, 0.5)};
    const std::vector<TimedWord> words{TimedWord(d, 0.1, 1.0, 0.9), TimedWord(a, 3.0, 2.0),
                                       TimedWord(b, 1.5, 3.5, 0.2)};
    const auto risks = WhisperRunner::timelineReviewRisks(items, words, {{0, 5}}, {0, 5, -2});
    const auto windows =
        WhisperRunner::reviewWindows(items, risks, random() % 2 ? std::optional<double>(3.0) : std::nullopt);
    WhisperRunner::mergeReviewWindows(windows, items);
    ReviewItemSources sources;
    sources.items = items;
    sources.originalWords = words;
    sources.deepSeekDraft = {d};
    evaluateWindowItem(sources, static_cast<int>(random() % 3), 0, words);
  }
}

}  // namespace
}  // namespace vorlane
