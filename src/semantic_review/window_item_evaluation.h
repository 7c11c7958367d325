#pragma once

// One line of a decoded review window: scope the decode to the line, choose
// its run of decoded text, arbitrate, repair from a confident decode, and
// return at most one revision, with the review records of the test mode.

#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "engines/whisper_runner.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

// What the Full review knows of every line, by line index.
struct ReviewItemSources {
  std::vector<SubtitleItem> items;
  std::vector<TimedWord> originalWords;    // the first recognition of the whole file
  QStringList deepSeekDraft;               // proofread wording
  QStringList rawSentences;                // raw recognised sentence
  std::vector<QStringList> semanticCandidateSentences;
  bool preferDeepSeekWording = false;
};

// The mean confidence of the words that overlap the line in time (ending after
// it starts and starting before it ends) and carry one; 0.5 when none does.
double overlappingWordConfidence(const std::vector<TimedWord>& words, const SubtitleItem& item);

// Writes one "decision" record (test mode only).
void reportReviewDecision(int item, int window, const QString& reason, const QString& candidate);

// The accepted change of line `itemIndex` (a valid index) from the window's
// decoded words (in source time), or none.
std::optional<WhisperRunner::SemanticAudioRevision> evaluateWindowItem(const ReviewItemSources& sources, int itemIndex,
                                                                       int windowIndex,
                                                                       const std::vector<TimedWord>& windowWords);

}  // namespace vorlane
