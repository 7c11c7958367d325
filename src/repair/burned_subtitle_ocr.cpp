#include "repair/burned_subtitle_ocr.h"

#include "core/media_probe.h"
#include "core/text_util.h"
#include "core/text_util_revision.h"
#include "platform/language/latin_transliterator.h"
#include "platform/ocr/caption_lines.h"
#include "platform/ocr/text_recognizer.h"
#include "platform/transform/characters.h"
#include "platform/transform/chinese_script_converter.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vorlane {
namespace {

QString alphanumericScalars(const QString& text) {
  QString out;
  forEachScalar(text, [&](char32_t c) {
    if (TextUtil::isAlphanumericScalar(c)) appendScalar(out, c);
  });
  return out;
}

int scalarCount(const QString& text) {
  int n = 0;
  forEachScalar(text, [&](char32_t) { ++n; });
  return n;
}

TextRecognizer::Options recognitionOptions() {
  TextRecognizer::Options options;
  options.languages = {QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en-US")};
  options.minimumTextHeight = BurnedSubtitleOCR::kMinimumTextHeight;
  options.regionOfInterest = QRectF(BurnedSubtitleOCR::kRegionX, BurnedSubtitleOCR::kRegionY,
                                    BurnedSubtitleOCR::kRegionWidth, BurnedSubtitleOCR::kRegionHeight);
  return options;
}

// The region of interest with the origin at the top left, as frames are cut.
QRectF regionFromTop() {
  return QRectF(BurnedSubtitleOCR::kRegionX, 1.0 - BurnedSubtitleOCR::kRegionY - BurnedSubtitleOCR::kRegionHeight,
                BurnedSubtitleOCR::kRegionWidth, BurnedSubtitleOCR::kRegionHeight);
}

// The frames of one item at its two sample times; none where grabbing failed.
struct ItemFrames {
  std::optional<MediaProbe::RegionSample> samples[2];
};

ItemFrames grabItem(MediaProbe::FrameGenerator& frames, const SubtitleItem& item) {
  const double span = std::max(item.end - item.start, BurnedSubtitleOCR::kMinimumSpan);
  ItemFrames out;
  int k = 0;
  for (const double fraction : {BurnedSubtitleOCR::kFirstSample, BurnedSubtitleOCR::kSecondSample}) {
    // A frame rate of 1 / tolerance makes frameSample's window kFrameTolerance
    // on either side, whatever the video's own rate (a sample a little past
    // the last frame still finds it).
    out.samples[k++] = frames.sampleRegion(std::max(item.start + fraction * span, 0.0),
                                           1.0 / BurnedSubtitleOCR::kFrameTolerance, 0, regionFromTop());
  }
  return out;
}

// The picture's lines whose top candidate is confident enough: those of the
// caption's own lines when it has outlined strokes (a busy picture reads as
// a calm one then, and a line is read faster than the whole region), else
// those of the whole region. A failed request, and a region without
// anything text-like, count as a picture without text.
std::vector<BurnedSubtitleOCR::Observation> readPicture(const QImage& image, const TextRecognizer::Options& options) {
  std::vector<BurnedSubtitleOCR::Observation> kept;
  auto keep = [&](const std::optional<std::vector<TextRecognizer::Observation>>& lines) {
    if (!lines) return;
    for (const auto& line : *lines)
      if (line.confidence >= BurnedSubtitleOCR::kMinimumConfidence)
        kept.push_back({line.text, line.confidence, line.scalarConfidences});
  };
  if (!TextRecognizer::mayHoldText(image, options)) return kept;
  const int pictureHeight = options.pictureSize.value_or(image.size()).height();
  const auto captions = CaptionLines::find(image, TextRecognizer::regionPixels(image, options),
                                           int(std::ceil(options.minimumTextHeight * pictureHeight)));
  if (captions.empty()) {
    keep(TextRecognizer::recognize(image, options));
    return kept;
  }
  TextRecognizer::Options lineOptions = options;
  lineOptions.regionOfInterest = QRectF(0, 0, 1, 1);
  lineOptions.pictureSize.reset();
  lineOptions.imageOffset = {};
  lineOptions.minimumTextHeight = 0;  // the line was found at least that high
  lineOptions.singleLine = true;
  for (const CaptionLines::Line& caption : captions) {
    if (options.stop.stop_requested()) break;
    keep(TextRecognizer::recognize(caption.ink, lineOptions));
  }
  return kept;
}

std::vector<BurnedSubtitleOCR::Observation> readRegion(const MediaProbe::RegionSample& sample,
                                                       TextRecognizer::Options options) {
  options.pictureSize = sample.pictureSize;
  options.imageOffset = sample.area.topLeft();
  return readPicture(sample.image, options);
}

// The first sample that gives a replacement decides; the second is read only
// when the first gives none, and not at all when its picture is the first's
// (the same frame, or a still one): it would read the same.
std::optional<QString> readItem(const SubtitleItem& item, const ItemFrames& frames,
                                const TextRecognizer::Options& options, PipelineZhVariant variant) {
  const auto& [first, second] = frames.samples;
  if (first) {
    if (auto replacement = BurnedSubtitleOCR::chooseReplacement(item.text, readRegion(*first, options), variant))
      return replacement;
    if (second && second->area == first->area && second->pictureSize == first->pictureSize &&
        second->image == first->image)
      return std::nullopt;
  }
  if (second && !options.stop.stop_requested())
    return BurnedSubtitleOCR::chooseReplacement(item.text, readRegion(*second, options), variant);
  return std::nullopt;
}

qsizetype byteSize(const ItemFrames& frames) {
  qsizetype bytes = 0;
  for (const auto& sample : frames.samples)
    if (sample) bytes += sample->image.sizeInBytes();
  return bytes;
}

// Frames waiting for a recogniser: at most one item per recogniser allowed
// and at most this many bytes (a few 4K items), so memory stays small while
// the recognisers stay busy.
constexpr qsizetype kQueuedBytes = qsizetype(192) << 20;

// One scan's work shared out: decoders grab the items' frames run by run and
// queue them; recognisers take the lowest queued item, read it and post its
// outcome; the calling thread takes the outcomes in item order.
class Scan {
 public:
  Scan(const std::vector<SubtitleItem>& items, PipelineZhVariant variant, int maxRecognizers, int decoders,
       size_t runLength)
      : items_(items),
        variant_(variant),
        outcomes_(items.size()),
        maxRecognizers_(maxRecognizers),
        runLength_(runLength),
        decoders_(int(std::min<size_t>(size_t(decoders), (items.size() + runLength_ - 1) / runLength_))),
        decodersLeft_(decoders_) {}
  ~Scan() { stopAll(); }

  // Runs the scan; `first` is the calling thread's generator, which found video.
  std::vector<BurnedSubtitleOCR::Change> run(const QString& mediaURL, MediaProbe::FrameGenerator& first,
                                             const BurnedSubtitleOCR::Progress& progress,
                                             const std::shared_ptr<CancellationToken>& cancel) {
    const auto forward = CancellationToken::onCancel(cancel, [this] { halt_.request_stop(); });
    decoderThreads_.emplace_back([this, &first] { decode(first); });
    for (int d = 1; d < decoders_; ++d)
      decoderThreads_.emplace_back([this, mediaURL] {
        MediaProbe::FrameGenerator frames(mediaURL);
        decode(frames);
      });
    {
      // All load their language data at once, while the first frames are
      // decoded: a recogniser that joined later would be ready only when a
      // short video's work is nearly done.
      std::lock_guard lock(mutex_);
      for (int r = 0; r < maxRecognizers_; ++r) addRecognizer();
      if (recognizerThreads_.empty()) throw std::runtime_error("no recogniser thread");
    }

    std::vector<BurnedSubtitleOCR::Change> changes;
    const double count = double(items_.size());
    for (size_t index = 0; index < items_.size(); ++index) {
      if (CancellationToken::isCancelled(cancel)) break;
      std::optional<QString> replacement;
      {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, halt_.get_token(), [&] { return outcomes_[index].done; })) break;
        replacement = std::move(outcomes_[index].replacement);
      }
      const SubtitleItem& item = items_[index];
      if (replacement && *replacement != item.text) changes.emplace_back(int(index), item.text, *replacement);
      if (progress) progress((index + 1) / count);
    }
    stopAll();
    return changes;
  }

 private:
  struct Outcome {
    bool done = false;
    std::optional<QString> replacement;
  };

  // Stops the work in progress and joins every thread.
  void stopAll() {
    halt_.request_stop();
    decoderThreads_.clear();
    std::list<std::jthread> recognizers;
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      recognizers.swap(recognizerThreads_);
    }
    recognizers.clear();
  }

  // Whether the queue has no room for an item of `bytes` more; with mutex_ held.
  bool full(qsizetype bytes) const {
    return queued_.size() >= size_t(maxRecognizers_) || queuedBytes_ + bytes > kQueuedBytes;
  }

  // With mutex_ held.
  void addRecognizer() {
    if (closing_ || int(recognizerThreads_.size()) >= maxRecognizers_) return;
    try {
      recognizerThreads_.emplace_back([this] { recognize(); });
    } catch (...) {
      // No thread to be had: the recognisers there are carry on.
    }
  }

  void decode(MediaProbe::FrameGenerator& frames) {
    const std::stop_token stop = halt_.get_token();
    for (;;) {
      size_t begin;
      {
        std::lock_guard lock(mutex_);
        begin = nextRun_ * runLength_;
        ++nextRun_;
      }
      if (begin >= items_.size() || stop.stop_requested()) break;
      const size_t end = std::min(items_.size(), begin + runLength_);
      for (size_t index = begin; index < end && !stop.stop_requested(); ++index) {
        ItemFrames grabbed = grabItem(frames, items_[index]);
        const qsizetype bytes = byteSize(grabbed);
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return queued_.empty() || !full(bytes); })) break;
        queued_.emplace(index, std::move(grabbed));
        queuedBytes_ += bytes;
        changed_.notify_all();
      }
    }
    std::lock_guard lock(mutex_);
    --decodersLeft_;
    changed_.notify_all();
  }

  void recognize() {
    TextRecognizer::Options options = recognitionOptions();
    options.stop = halt_.get_token();
    TextRecognizer::prepare(options);
    for (;;) {
      size_t index;
      ItemFrames frames;
      {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, options.stop, [&] { return !queued_.empty() || decodersLeft_ == 0; })) return;
        if (queued_.empty()) return;  // every item is taken
        auto lowest = queued_.begin();
        index = lowest->first;
        frames = std::move(lowest->second);
        queued_.erase(lowest);
        queuedBytes_ -= byteSize(frames);
        changed_.notify_all();
      }
      std::optional<QString> replacement;
      try {
        replacement = readItem(items_[index], frames, options, variant_);
      } catch (...) {
        // A recognition that fails gives no change.
      }
      // A recognition cut short by the stop is no outcome.
      if (options.stop.stop_requested()) return;
      std::lock_guard lock(mutex_);
      outcomes_[index] = {true, std::move(replacement)};
      changed_.notify_all();
    }
  }

  const std::vector<SubtitleItem>& items_;
  const PipelineZhVariant variant_;
  std::mutex mutex_;
  std::condition_variable_any changed_;  // a queue, an outcome or the decoders changed
  std::map<size_t, ItemFrames> queued_;  // grabbed, not yet taken, by item index
  qsizetype queuedBytes_ = 0;
  std::vector<Outcome> outcomes_;
  const int maxRecognizers_;
  const size_t runLength_;
  const int decoders_;
  int decodersLeft_;
  size_t nextRun_ = 0;
  bool closing_ = false;
  std::stop_source halt_;  // the caller cancelled, or the calling thread is done
  std::vector<std::jthread> decoderThreads_;
  std::list<std::jthread> recognizerThreads_;  // grows under mutex_
};

// An observation's text made a candidate, each scalar with the confidence it
// was read with: line feeds read as spaces, trimmed, trailing subtitle
// punctuation dropped.
struct ReadLine {
  std::vector<char32_t> scalars;
  std::vector<float> confidences;
};

QString fromScalars(const std::vector<char32_t>& scalars) {
  QString out;
  for (const char32_t c : scalars) appendScalar(out, c);
  return out;
}

ReadLine cleanedCandidate(const BurnedSubtitleOCR::Observation& observation) {
  QString text = observation.text;
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const std::vector<char32_t> whole = unicodeScalars(text);
  // Without a confidence for each scalar, none of them holds the line back.
  std::vector<float> confidences = observation.scalarConfidences;
  if (confidences.size() != whole.size()) confidences.assign(whole.size(), 1.0f);
  ReadLine read{unicodeScalars(TextUtil::removingTrailingSubtitlePunctuation(TextUtil::strip(text))), {}};
  // The cleaned text is what is left between the leading whitespace and the
  // dropped tail; where it is not, nothing is known of its scalars.
  size_t lead = 0;
  while (lead < whole.size() && TextUtil::isWhitespaceScalar(whole[lead])) ++lead;
  if (lead + read.scalars.size() <= whole.size() &&
      std::equal(read.scalars.begin(), read.scalars.end(), whole.begin() + std::ptrdiff_t(lead))) {
    read.confidences.assign(confidences.begin() + std::ptrdiff_t(lead),
                            confidences.begin() + std::ptrdiff_t(lead + read.scalars.size()));
  } else {
    read.confidences.assign(read.scalars.size(), 1.0f);
  }
  return read;
}

// Each scalar in its Simplified form (itself when it has no other).
std::vector<char32_t> simplifiedScalars(const std::vector<char32_t>& scalars) {
  const std::vector<char32_t> whole = unicodeScalars(ChineseScriptConverter::toSimplified(fromScalars(scalars))
                                                         .value_or(fromScalars(scalars)));
  if (whole.size() == scalars.size()) return whole;
  std::vector<char32_t> out;
  for (const char32_t c : scalars) {
    const std::vector<char32_t> one =
        unicodeScalars(ChineseScriptConverter::toSimplified(fromScalars({c})).value_or(QString()));
    out.push_back(one.size() == 1 ? one[0] : c);
  }
  return out;
}

// Whether a replacement of the item is written in Traditional characters:
// the item's own script where its characters tell it, else the task's.
bool writesTraditional(const QString& itemText, PipelineZhVariant variant) {
  if (TextUtil::isMostlyTraditional(itemText)) return true;
  // Simplified characters of its own (any that Traditional writes otherwise) tell it is Simplified.
  return variant == PipelineZhVariant::traditional && TextUtil::toTraditional(itemText) == itemText;
}

// An item's text as a replacement is written over it: its characters
// compared in their Simplified form, letters and digits only, as the
// comparison keys are.
class ItemText {
 public:
  ItemText(const QString& text, PipelineZhVariant variant)
      : scalars_(unicodeScalars(text)), traditional_(writesTraditional(text, variant)) {
    const std::vector<char32_t> simplified = simplifiedScalars(scalars_);
    for (size_t i = 0; i < scalars_.size(); ++i)
      if (TextUtil::isAlphanumericScalar(simplified[i])) {
        positions_.push_back(i);
        compared_.push_back(simplified[i]);
      }
  }

  // The read line written over the item: a character that compares equal
  // to the item's aligned one is the item's own; another is the read one in
  // the item's script, and must have been read with at least the minimum
  // symbol confidence (none otherwise). The item's own marks and spaces stay
  // where it has them, whatever is read there (a right ， read as 。 stays
  // ，); where it has none, marks read there come in only when read with
  // that confidence too. Those before its first character and after its
  // last are the line's own (quotes, title marks, a closing ？) and always
  // stay: the read's trailing marks are dropped before it gets here, and
  // its leading ones are specks more often than not.
  std::optional<QString> rewrite(const ReadLine& read) const {
    const std::vector<char32_t> simplified = simplifiedScalars(read.scalars);
    std::vector<size_t> readPositions;
    std::vector<char32_t> readCompared;
    for (size_t i = 0; i < read.scalars.size(); ++i)
      if (TextUtil::isAlphanumericScalar(simplified[i])) {
        readPositions.push_back(i);
        readCompared.push_back(simplified[i]);
      }
    const Alignment alignment = align(readCompared);

    QString out;
    appendOwnMarks(out, 0);
    size_t next = 0;  // the read alphanumeric scalar to come
    for (size_t i = 0; i < read.scalars.size();) {
      if (next < readPositions.size() && readPositions[next] == i) {
        // Nothing read between two characters where the item has its own marks: they stay.
        if (next > 0 && readPositions[next - 1] + 1 == i) appendInnerMarks(out, alignment.itemsBefore[next]);
        const int itemIndex = alignment.itemOf[next];
        if (itemIndex >= 0 && compared_[size_t(itemIndex)] == readCompared[next]) {
          appendScalar(out, scalars_[positions_[size_t(itemIndex)]]);
        } else {
          if (read.confidences[i] < BurnedSubtitleOCR::kMinimumSymbolConfidence) return std::nullopt;
          out.append(inItemScript(readCompared[next]));
        }
        ++next, ++i;
        continue;
      }
      // A run of marks and spaces, before the read alphanumeric `next`.
      const size_t end = next < readPositions.size() ? readPositions[next] : read.scalars.size();
      // Marks read before the first character or after the last are
      // replaced by the item's own there.
      const bool atAnEnd = next == 0 || next == readPositions.size();
      if (!atAnEnd && !appendInnerMarks(out, alignment.itemsBefore[next])) {
        for (size_t k = i; k < end; ++k)
          if (read.confidences[k] >= BurnedSubtitleOCR::kMinimumSymbolConfidence) appendScalar(out, read.scalars[k]);
      }
      i = end;
    }
    appendOwnMarks(out, positions_.size());
    return out;
  }

 private:
  struct Alignment {
    std::vector<int> itemOf;          // per read alphanumeric: the item's one it stands for, −1 when inserted
    std::vector<size_t> itemsBefore;  // per read alphanumeric (and one past the last): item ones before it
  };

  // The least-edit alignment of the read alphanumerics with the item's.
  Alignment align(const std::vector<char32_t>& read) const {
    const size_t n = compared_.size(), m = read.size();
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
    for (size_t a = 0; a <= n; ++a) cost[a][0] = int(a);
    for (size_t b = 0; b <= m; ++b) cost[0][b] = int(b);
    for (size_t a = 1; a <= n; ++a)
      for (size_t b = 1; b <= m; ++b)
        cost[a][b] = std::min({cost[a - 1][b - 1] + (compared_[a - 1] == read[b - 1] ? 0 : 1), cost[a - 1][b] + 1,
                               cost[a][b - 1] + 1});
    Alignment alignment{std::vector<int>(m, -1), std::vector<size_t>(m + 1, n)};
    size_t a = n, b = m;
    while (b > 0) {
      if (a > 0 && cost[a][b] == cost[a - 1][b - 1] + (compared_[a - 1] == read[b - 1] ? 0 : 1)) {
        alignment.itemOf[b - 1] = int(a - 1);
        alignment.itemsBefore[b - 1] = a - 1;
        --a, --b;
      } else if (a > 0 && cost[a][b] == cost[a - 1][b] + 1) {
        --a;
      } else {
        alignment.itemsBefore[b - 1] = a;
        --b;
      }
    }
    return alignment;
  }

  // The item's marks and spaces just before its alphanumeric `index` (after
  // the last one when `index` is their count).
  std::vector<char32_t> marksBefore(size_t index) const {
    const size_t from = index == 0 ? 0 : positions_[index - 1] + 1;
    const size_t to = index < positions_.size() ? positions_[index] : scalars_.size();
    return std::vector<char32_t>(scalars_.begin() + std::ptrdiff_t(from), scalars_.begin() + std::ptrdiff_t(to));
  }

  // Appends marksBefore(index), the item's own marks and spaces there; whether it has any.
  bool appendOwnMarks(QString& out, size_t index) const {
    const std::vector<char32_t> marks = marksBefore(index);
    for (const char32_t c : marks) appendScalar(out, c);
    return !marks.empty();
  }

  // The same between two of the item's characters; its marks at either end
  // are written once, at that end of the line, wherever the read places
  // characters it adds.
  bool appendInnerMarks(QString& out, size_t index) const {
    return index > 0 && index < positions_.size() && appendOwnMarks(out, index);
  }

  QString inItemScript(char32_t simplified) const {
    const QString c = fromScalars({simplified});
    return traditional_ ? ChineseScriptConverter::toTraditional(c).value_or(c) : c;
  }

  std::vector<char32_t> scalars_;
  std::vector<size_t> positions_;   // of the alphanumeric scalars in scalars_
  std::vector<char32_t> compared_;  // their Simplified forms
  bool traditional_;
};

int defaultRecognizers() {
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp(int(processors), 1, BurnedSubtitleOCR::kMaxRecognizers);
}

}  // namespace

QString BurnedSubtitleOCR::comparisonKey(const QString& text) {
  return alphanumericScalars(ChineseScriptConverter::toSimplified(text).value_or(text));
}

QString BurnedSubtitleOCR::soundKey(const QString& comparisonKey) {
  const auto latin = LatinTransliterator::latin(comparisonKey);
  if (!latin) return comparisonKey.toLower();
  return alphanumericScalars(*latin);
}

double BurnedSubtitleOCR::similarity(const QString& a, const QString& b) {
  const std::vector<char32_t> x = unicodeScalars(a);
  const std::vector<char32_t> y = unicodeScalars(b);
  if (x.empty() || y.empty()) return 0;
  const double longer = double(std::max(x.size(), y.size()));
  return 1.0 - editDistance(x, y) / longer;
}

std::vector<BurnedSubtitleOCR::Observation> BurnedSubtitleOCR::readFrame(const QImage& frame) {
  return readPicture(frame, recognitionOptions());
}

std::optional<QString> BurnedSubtitleOCR::chooseReplacement(const QString& itemText,
                                                            const std::vector<Observation>& observations,
                                                            PipelineZhVariant variant) {
  const QString itemKey = comparisonKey(itemText);
  if (scalarCount(itemKey) < kMinimumKeyLength || observations.empty()) return std::nullopt;
  const QString itemSound = soundKey(itemKey);
  const ItemText item(itemText, variant);

  std::optional<QString> best;
  double bestScore = 0;
  for (const Observation& observation : observations) {
    if (observation.confidence < kMinimumConfidence) continue;
    const ReadLine read = cleanedCandidate(observation);
    QString candidate = fromScalars(read.scalars);
    QString key = comparisonKey(candidate);
    if (scalarCount(key) < kMinimumKeyLength) continue;
    if (key == itemKey) {
      candidate = itemText;  // what the picture shows is what was heard
    } else {
      const std::optional<QString> written = item.rewrite(read);
      if (!written) continue;  // a character in place of the item's was read too unsurely
      candidate = *written;
      key = comparisonKey(candidate);
    }
    if (!TextUtil::isConservativeRevision(itemText, candidate)) continue;
    const double text = similarity(itemKey, key);
    const double sound = similarity(itemSound, soundKey(key));
    if (!(sound >= kSoundSimilarityThreshold || text >= kTextSimilarityThreshold)) continue;
    const double score = kSoundWeight * sound + kTextWeight * text + kConfidenceWeight * observation.confidence;
    if (!best || score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}

std::vector<BurnedSubtitleOCR::Change> BurnedSubtitleOCR::correct(const QString& mediaURL,
                                                                  const std::vector<SubtitleItem>& items,
                                                                  const Progress& progress,
                                                                  const std::shared_ptr<CancellationToken>& cancel,
                                                                  PipelineZhVariant variant) {
  return correct(mediaURL, items, progress, cancel, ScanOptions(), variant);
}

std::vector<BurnedSubtitleOCR::Change> BurnedSubtitleOCR::correct(const QString& mediaURL,
                                                                  const std::vector<SubtitleItem>& items,
                                                                  const Progress& progress,
                                                                  const std::shared_ptr<CancellationToken>& cancel,
                                                                  const ScanOptions& options,
                                                                  PipelineZhVariant variant) {
  if (items.empty()) return {};
  MediaProbe::Info info;
  try {
    info = MediaProbe::probe(mediaURL);
  } catch (...) {
    return {};
  }
  if (!info.width || !info.height) return {};

  // Each decoder reads its runs forward from one sample to the next; this
  // first one also tells whether the video can be decoded at all.
  MediaProbe::FrameGenerator frames(mediaURL);
  if (!frames.hasVideo()) return {};
  const int recognizers = std::min<size_t>(options.recognizers > 0 ? options.recognizers : defaultRecognizers(),
                                           items.size());
  const int decoders = options.decoders > 0 ? options.decoders
                                            : std::clamp((recognizers + 1) / 2, 1, kMaxDecoders);
  const size_t runLength =
      options.itemsPerRun > 0
          ? size_t(options.itemsPerRun)
          : std::max<size_t>(kMinimumRunOfItems, (items.size() + 4 * size_t(decoders) - 1) / (4 * size_t(decoders)));
  try {
    Scan scan(items, variant, recognizers, decoders, runLength);
    return scan.run(mediaURL, frames, progress, cancel);
  } catch (...) {
    return {};  // no thread to read with
  }
}

}  // namespace vorlane
