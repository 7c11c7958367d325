#pragma once

// Corrects recognised subtitle lines from subtitles burned into the picture:
// for each item, the on-screen line is proposed as its text when it reads
// (or sounds) close to what was heard and the change is a conservative one.

#include "core/cancellation_token.h"
#include "core/pipeline_types.h"
#include "core/subtitle_item.h"

#include <QImage>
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
    // One for each Unicode scalar of `text`, the confidence of the symbol it
    // was read as; when empty (or of another length), the line is judged by
    // its own confidence alone.
    std::vector<float> scalarConfidences;
  };

  // Recognition and scoring settings, in one place.
  static constexpr double kMinimumTextHeight = 0.018;  // fraction of the frame height
  // The lower part of the frame, origin at the bottom left, normalised.
  static constexpr double kRegionX = 0.025, kRegionY = 0.025, kRegionWidth = 0.95, kRegionHeight = 0.43;
  static constexpr float kMinimumConfidence = 0.48f;
  // Beside the line's kMinimumConfidence: the line's confidence says little
  // about one character, so a candidate is taken only when every character
  // it writes in place of the item's was itself read with at least this
  // confidence. Measured on the captioned test videos and the benchmark's
  // 1080p ones: the characters that mended a slip were read with 0.93 and
  // more from a caption line (0.90 and more from a whole region), the
  // misreadings that made a wrong change with 0.91 and less (a whole region
  // of a calm picture: 0.89). A whole region of a busy picture also misreads
  // with 0.96 to 0.98: its caption's own line is read instead wherever the
  // caption has an outline.
  static constexpr float kMinimumSymbolConfidence = 0.93f;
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
    // Recognisers reading frames side by side, each on its own thread with
    // its own language data (about 130 MB), all started at once. 0: one per
    // processor, at most kMaxRecognizers (which bounds the memory); never
    // more than there are items.
    int recognizers = 0;
    // Decoders reading the video ahead of the recognisers, each through a run
    // of consecutive items; 0: one for every two recognisers, at most
    // kMaxDecoders.
    int decoders = 0;
    // Consecutive items a decoder reads in a row before it takes the next run
    // (a new run costs a seek and the frames from the key frame before it);
    // 0: a quarter of each decoder's share, at least kMinimumRunOfItems.
    int itemsPerRun = 0;
  };
  static constexpr int kMaxRecognizers = 4;
  static constexpr int kMaxDecoders = 3;
  static constexpr int kMinimumRunOfItems = 4;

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
  // `variant` is the task's script, as chooseReplacement takes it.
  static std::vector<Change> correct(const QString& mediaURL, const std::vector<SubtitleItem>& items,
                                     const Progress& progress = {},
                                     const std::shared_ptr<CancellationToken>& cancel = nullptr,
                                     PipelineZhVariant variant = PipelineZhVariant::auto_);
  static std::vector<Change> correct(const QString& mediaURL, const std::vector<SubtitleItem>& items,
                                     const Progress& progress, const std::shared_ptr<CancellationToken>& cancel,
                                     const ScanOptions& options, PipelineZhVariant variant = PipelineZhVariant::auto_);

  // The replacement chosen for an item's text among a frame's observations
  // (those below the minimum confidence are ignored), or none. It is written
  // in the item's script: Traditional when the item mostly is, Simplified
  // when it has Simplified characters of its own; an item with neither
  // (every character the same in both) takes the task's `variant`, and
  // Simplified when that is auto. It keeps the item's own form of every
  // character it shares with the item, and its full-width punctuation where the
  // picture reads ASCII marks, spaces or nothing between two characters; a
  // candidate that compares equal to the item gives the item's text, no
  // change. A candidate is skipped when a character it writes in place of
  // the item's was read with less than kMinimumSymbolConfidence.
  static std::optional<QString> chooseReplacement(const QString& itemText,
                                                  const std::vector<Observation>& observations,
                                                  PipelineZhVariant variant = PipelineZhVariant::auto_);

  // The lines read in a whole frame whose top candidate reaches the minimum
  // confidence: the caption's own lines where the lower part of the frame
  // shows outlined light strokes, else that whole lower part. A failed
  // recognition, or a region without anything text-like, gives none.
  static std::vector<Observation> readFrame(const QImage& frame);

  // The text converted to Simplified Chinese, reduced to its alphanumeric scalars.
  static QString comparisonKey(const QString& text);
  // A comparison key read in Latin letters (toneless pinyin for Chinese),
  // lower-cased, alphanumeric scalars only.
  static QString soundKey(const QString& comparisonKey);
  // 1 − edit distance over scalars / the longer key's length; 0 when either is empty.
  static double similarity(const QString& a, const QString& b);
};

}  // namespace vorlane
