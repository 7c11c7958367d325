#pragma once

// Corrects recognised subtitle lines from subtitles burned into the picture:
// for each item, the on-screen line is proposed as its text when it reads
// (or sounds) close to what was heard and the change is a conservative one.

#include "core/cancellation_token.h"
#include "core/subtitle_item.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class BurnedSubtitleOCR {
 public:
  // Same fields, in the same order, as ContextualASRCorrector::Change.
  struct Change {
    int itemIndex = 0;  // index into the items passed to correct()
    QString original;   // the item's text as passed in
    QString replacement;  // the text read from the picture

    Change() = default;
    Change(int itemIndex, QString original, QString replacement)
        : itemIndex(itemIndex), original(std::move(original)), replacement(std::move(replacement)) {}

    bool operator==(const Change&) const = default;
  };

  // One recognised line of a frame, its top candidate.
  struct Observation {
    QString text;
    float confidence = 0;  // 0…1
  };

  // Recognition and scoring settings, in one place.
  static constexpr double kMinimumTextHeight = 0.018;  // fraction of the frame height
  // The lower part of the frame, origin at the bottom left, normalised.
  static constexpr double kRegionX = 0.025, kRegionY = 0.025, kRegionWidth = 0.95, kRegionHeight = 0.43;
  static constexpr float kMinimumConfidence = 0.48f;
  static constexpr double kTextSimilarityThreshold = 0.72;
  static constexpr double kSoundSimilarityThreshold = 0.82;
  static constexpr double kSoundWeight = 0.54, kTextWeight = 0.31, kConfidenceWeight = 0.15;
  static constexpr int kMinimumKeyLength = 2;  // scalars
  static constexpr double kMinimumSpan = 0.04;  // seconds
  static constexpr double kFirstSample = 0.5, kSecondSample = 0.72;  // fractions of the span
  static constexpr double kFrameTolerance = 0.08;  // seconds either side of a sample time

  using Progress = std::function<void(double fraction)>;

  // How a scan shares its work out; the changes are the same whatever it says.
  struct ScanOptions {
    // Most recognisers reading frames side by side, each on its own thread
    // with its own language data (about 100 MB); one starts, and others join
    // while frames pile up waiting for them. 0: one per processor, at most
    // kMaxRecognizers; never more than there are items.
    int recognizers = 0;
    // Decoders reading the video ahead of the recognisers, each through a run
    // of consecutive items; 0: one for every four recognisers, at most
    // kMaxDecoders.
    int decoders = 0;
    // Consecutive items a decoder reads in a row before it takes the next run
    // (a new run costs a seek and the frames from the key frame before it);
    // 0: a quarter of each decoder's share, at least kMinimumRunOfItems.
    int itemsPerRun = 0;
  };
  static constexpr int kMaxRecognizers = 16;
  static constexpr int kMaxDecoders = 3;
  static constexpr int kMinimumRunOfItems = 16;

  // Reads the frames at 50 %, then (only when the first gives no candidate)
  // 72 % of each item's span and returns the changes, in item order, at most
  // one per item. Never throws: a file that cannot be probed, has no video,
  // a frame that cannot be grabbed or read gives no change for the items
  // concerned. Frames are decoded in order and read by several recognisers
  // at once (`options`); a frame whose region holds nothing text-like is not
  // read. `progress` (optional) is called on the calling thread with
  // (index + 1) / count as each item is done, in item order. `cancel` is
  // tested before each item is taken; a cancelled scan stops the work in
  // progress and returns the changes of the items done until then.
  static std::vector<Change> correct(const QString& mediaURL, const std::vector<SubtitleItem>& items,
                                     const Progress& progress = {},
                                     const std::shared_ptr<CancellationToken>& cancel = nullptr);
  static std::vector<Change> correct(const QString& mediaURL, const std::vector<SubtitleItem>& items,
                                     const Progress& progress, const std::shared_ptr<CancellationToken>& cancel,
                                     const ScanOptions& options);

  // The replacement chosen for an item's text among a frame's observations
  // (those below the minimum confidence are ignored), or none.
  static std::optional<QString> chooseReplacement(const QString& itemText,
                                                  const std::vector<Observation>& observations);

  // The text converted to Simplified Chinese, reduced to its alphanumeric scalars.
  static QString comparisonKey(const QString& text);
  // A comparison key read in Latin letters (toneless pinyin for Chinese),
  // lower-cased, alphanumeric scalars only.
  static QString soundKey(const QString& comparisonKey);
  // 1 − edit distance over scalars / the longer key's length; 0 when either is empty.
  static double similarity(const QString& a, const QString& b);
};

}  // namespace vorlane
