#pragma once

// Aligns a script to recognised words when the speaker may have departed
// from it: each sentence is found with a longest-common-subsequence search
// that tolerates inserted, dropped and misrecognised characters, a
// well-placed sentence may be revised toward what was said, speech that no
// sentence covers becomes inserted lines, and doubtful lines are reported.
// Stateless.

#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "segmentation/segmenter/speech_segmenter.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vorlane {

namespace HybridAligner {

enum class Source { script, inserted };

// "script" / "inserted".
QString toString(Source source);
// The source with exactly that raw value, or none.
std::optional<Source> sourceFromString(const QString& raw);
// JSON: the bare raw value; reading any other value fails.
void to_json(nlohmann::json& j, Source source);
void from_json(const nlohmann::json& j, Source& source);

struct HybridItem {
  SubtitleItem item;
  Source source = Source::script;
  bool suspect = false;
};

struct Report {
  std::vector<int> suspects;    // positions from 1 of suspect script lines
  std::vector<int> insertions;  // positions from 1 of inserted lines
  QStringList skippedScript;    // sentences neither placed nor re-used, in sentence order
  double anchorRatio = 0;       // matches at or above suspectThreshold, per match
};

struct Options {
  double suspectThreshold = 0.6;
  double dropThreshold = 0.35;
  double minGapDur = 1.5;  // seconds of uncovered speech for inserted lines
  int minGapChars = 4;
  double minInsertedConfidence = 0.65;
  double lowConfidenceShare = 0.2;
  bool followSpokenWording = true;
  double spokenRevisionMinConfidence = 0.85;
  double spokenRevisionMinCharConfidence = 0.8;
  double spokenReplacementMinCharConfidence = 0.995;
  bool dropUnspokenScriptWords = false;
  bool dropInsertedClips = true;
  double clipMinAnchorRatio = 0.8;
  double clipMinSeconds = 3.0;
  int clipMinChars = 8;
  double clipMinFlatnessRatio = 2.5;
  // Spectral flatness of the audio between two times (seconds), when known.
  std::function<std::optional<double>(double start, double end)> audioFlatness;
  SpeechSegmenter::Options segmenter;
};

// One alignment scalar of the recognised words.
struct SpokenChar {
  char32_t ch = 0;     // lower-cased letter, mark or digit
  QString original;    // the recognised characters it stands for, with the punctuation around it
  double st = 0;
  double et = 0;
  std::optional<double> confidence;
};

// Where the search placed one sentence.
struct Match {
  int si = 0;     // sentence index
  int bestI = 0;  // first spoken character
  int L = 0;      // spoken characters covered
  double start = 0;
  double end = 0;
  double ratio = 0;  // matched scalars per sentence scalar
};

struct Result {
  std::vector<HybridItem> items;
  Report report;
};

Result align(const QStringList& sentences, const std::vector<TimedWord>& words, const Options& options = Options());

// The items through Aligner::postprocess, each keeping its source and suspect flag.
std::vector<HybridItem> postprocess(const std::vector<HybridItem>& items, double maxGap);

// The steps of align, for callers that need one of them.
std::vector<SpokenChar> spokenCharacters(const std::vector<TimedWord>& words);
std::vector<Match> search(const QStringList& sentences, const std::vector<SpokenChar>& spoken);

// Spoken-wording revision: the sentence revised toward the spoken stretch
// where the recogniser was sure, or the sentence unchanged.
QString reviseSentence(const QString& sentence, const std::vector<SpokenChar>& spoken, const Options& options);
bool isFillerOnly(const QString& text);
bool soundsAlike(const QString& a, const QString& b);
// The letters and digits of the text's toneless Latin transliteration, one per entry.
QStringList latinLetters(const QString& text);
// The words an inserted stretch may not consist of, in their fixed order.
const QStringList& fillerWords();

// Inserted lines.
bool isLowConfidenceInsertion(const SubtitleItem& line, const std::vector<TimedWord>& words, const Options& options);
std::set<QString> characterBigrams(const QString& text);
double bigramOverlap(const QString& a, const QString& b);
// Inserted lines take the skipped sentence they overlap best, at least 0.35
// by bigramOverlap; a sentence taken leaves `skipped`.
void reuseSkippedSentences(std::vector<HybridItem>& lines, QStringList& skipped);
std::vector<HybridItem> dropNoiseClips(const std::vector<HybridItem>& lines, const Options& options);

}  // namespace HybridAligner

}  // namespace vorlane
