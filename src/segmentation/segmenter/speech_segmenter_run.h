#pragma once

// The state of one speech-segmenter run, shared by the stream builder, the
// cut rules and the line merging. Not for use outside the segmenter.

#include "segmentation/segmenter/segmenter_boundary_model.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/word_breaker/word_boundaries.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vorlane {
namespace SpeechSegmenter {
namespace detail {

struct StreamCharacter {
  QString ch;
  double st = 0;
  double et = 0;
  double confidence = 0;
  bool latinSpaceBefore = false;  // a space stood before it, between two ASCII letters or digits
};

struct Part {
  SubtitleItem item;
  bool hardProtectedStart = false;
  bool clauseProtectedStart = false;
  bool latinSpaceBefore = false;  // its first character had a space before it
};

// A window of the stream asked on its own, and the positions whose answers it gives.
struct Window {
  int from = 0;
  int to = 0;
  int keepFrom = 0;  // answers at cut positions keepFrom ..< keepTo are taken from this window
  int keepTo = 0;
};

// Windows of at most `limit` stream characters: stretches between the given
// cut positions packed together, and a longer stretch cut at word boundaries
// with `context` characters either side. One window when n <= limit.
std::vector<Window> windows(int n, const std::vector<int>& stretchCuts, const std::vector<int>& words, int limit,
                            int context);

class Run {
 public:
  Run(const std::vector<TimedWord>& words, const Options& options, const SegmenterBoundaryModel& model);

  const Options options;
  const SegmenterBoundaryModel& model;
  // Asked once: the switch holds for the whole run.
  const bool modelEnabled;

  std::vector<StreamCharacter> c;
  std::vector<QString> trailing;  // punctuation after each stream character
  std::vector<bool> sentenceEnd;
  std::vector<bool> sentenceStart;  // n + 1 entries: a rule may mark the position after the last character
  std::vector<bool> clauseEnd;
  std::vector<bool> enumerationComma;
  std::vector<bool> wordEnd;
  // n + 1 entries: a symbol before character k belongs to its number (38.6, 12.5%, -5).
  std::vector<bool> glued;

  QString plain;  // the stream characters, nothing else
  std::vector<int> plainAt;  // UTF-16 position of stream character k in plain; n + 1 entries
  // Ascending; a long stream holds them as lists, not as trees.
  std::vector<int> wordBoundaries;
  std::vector<int> semanticBoundaries;
  std::vector<int> connectiveCuts;  // ascending
  // Break probability before stream character p (n + 1 entries), when the model answered there.
  std::vector<std::optional<double>> probability;
  double threshold = 0;
  std::vector<Window> modelWindows;

  int lineStart = 0;
  int lineLength = 0;
  std::vector<Part> parts;

  int size() const { return static_cast<int>(c.size()); }
  bool isWordBoundary(int p) const {
    return p >= 0 && p < static_cast<int>(wordBoundaryAt_.size()) && wordBoundaryAt_[p];
  }
  bool isSemanticBoundary(int p) const {
    return p >= 0 && p < static_cast<int>(semanticBoundaryAt_.size()) && semanticBoundaryAt_[p];
  }
  // The plain characters of stream indices a ..< b (clamped).
  QString plainRange(int a, int b) const;
  // Characters a ..< b, each followed by its trailing punctuation except the last.
  QString textRange(int a, int b) const;
  // Closes the open line at stream index end.
  void emit(int end);

  // Candidate sets of the whole stream, or asked of windows when the stream
  // is longer than what the semantic rules and the model read at once; after
  // scanPauses, so that the semantic rules read sentence by sentence.
  void collectCandidates(bool windowed = true);
  // Pauses that end sentences (WordBreaker::pauseEndsSentence).
  void scanPauses();
  // WordBreaker::isLegalBoundary of the plain text at offset k, from pieces
  // of the text and running counts.
  bool isLegalBoundary(int k);
  // No line may end before character k: it would cut a number from its
  // symbol, begin a line with a closing mark or end one with an opening mark.
  bool keepsTogether(int k) const;
  // confirmsNonBoundary of the model on the window that holds pos.
  bool confirmsNonBoundary(int pos) const;
  double cutScore(int pos, int start) const;

 private:
  void buildStream(const std::vector<TimedWord>& words);
  void prepareLegalBoundaryFacts();

  // Where the sentence of the character before position k begins, and where
  // the sentence of the character at k ends.
  int sentenceFrom(int k) const;
  int sentenceTo(int k) const;

  // n + 1 entries: whether a cut position is in wordBoundaries, semanticBoundaries.
  std::vector<bool> wordBoundaryAt_;
  std::vector<bool> semanticBoundaryAt_;

  // Running facts for isLegalBoundary, a few bits a character: what is kept
  // for every position stays small beside the stream itself.
  std::vector<bool> cutThrough_;  // no word and no letter run crosses cut position k
  std::vector<int> sentenceEnds_;  // ascending: the characters that end a sentence
  std::vector<bool> leftHasLocative_;
  std::vector<bool> leftHasNaXie_;
  // Per bracket pair, the marks before a position, counted where they
  // change: after each character that holds a mark of a pair.
  std::vector<int> bracketsAfter_;  // ascending positions
  std::vector<std::array<int, 9>> openingBefore_;
  std::vector<std::array<int, 9>> closingBefore_;
  std::array<int, 9> lastClosing_{};  // the last character holding each pair's closing mark; -1 for none
  bool legalFactsReady_ = false;
};

void runCutRules(Run& run);
std::vector<SubtitleItem> mergeLines(const std::vector<Part>& parts, const Options& options);

}  // namespace detail
}  // namespace SpeechSegmenter
}  // namespace vorlane
