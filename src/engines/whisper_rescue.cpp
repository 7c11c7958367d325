// Second decodes of speech the main decode left without words: silent gaps between
// words inside a speech region, and speech after the last word. A child runner decodes
// a window around the stretch with the text before it as its prompt; its words are
// taken only when enough of them speak, confidently, inside the stretch.
#include "engines/whisper_runner.h"

#include "core/text_util.h"
#include "platform/process/private_temporary_folder.h"

#include <QDir>
#include <QUuid>

#include <algorithm>

namespace vorlane {
namespace {

// In seconds; word times and region edges come from different sources and rarely meet exactly.
constexpr double kRegionTolerance = 0.2;
// In seconds. Windows start out longer than this but may be cut by either end of the recording.
constexpr double kShortestWindow = 6.0;
constexpr int kContextWords = 40;

QString upperUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// The sort is stable, so of two words with the same times the one already in the transcript stays
// ahead of the rescued one appended after it.
void sortByTime(std::vector<TimedWord>& words) {
  std::stable_sort(words.begin(), words.end(), [](const TimedWord& a, const TimedWord& b) {
    return a.start < b.start || (a.start == b.start && a.end < b.end);
  });
}

}  // namespace

// Compares neighbours only, so the words must be in time order.
std::vector<WhisperRunner::InternalSpeechGap> WhisperRunner::internalSpeechGaps(
    const std::vector<TimedWord>& words, const std::vector<SpeechRegion>& speechRegions) {
  std::vector<InternalSpeechGap> gaps;
  for (size_t i = 1; i < words.size(); ++i) {
    const double left = words[i - 1].end;
    const double right = words[i].start;
    const double width = right - left;
    // Overlapping words give a negative width and drop out here. Written as a negation, the test
    // also turns away a width that is NaN.
    if (!(width >= 4 && width <= 60)) continue;
    // A single region has to cover the whole gap, give or take the tolerance. A gap from 10 to 15
    // fits a region from 10.15 to 14.9, but not two regions that share it.
    const bool inSpeech = std::any_of(speechRegions.begin(), speechRegions.end(), [&](const SpeechRegion& r) {
      return r.start <= left + kRegionTolerance && r.end >= right - kRegionTolerance;
    });
    if (inSpeech) gaps.push_back({left, right});
  }
  return gaps;
}

std::optional<WhisperRunner::InternalSpeechGap> WhisperRunner::tailSpeechGap(
    const std::vector<TimedWord>& words, const std::vector<SpeechRegion>& speechRegions) {
  if (words.empty()) return std::nullopt;
  // The last word in the list need not be the one that ends last, hence the maximum over all of
  // them.
  double lastEnd = words.front().end;
  for (const auto& w : words) lastEnd = std::max(lastEnd, w.end);
  for (auto r = speechRegions.rbegin(); r != speechRegions.rend(); ++r) {
    // The region must hold the end of the last word or nearly so. With lastEnd at 50, a region
    // from 48 to 57 gives a tail of 7 seconds, while one from 55 to 60 is passed over.
    if (r->start <= lastEnd + kRegionTolerance && r->end >= lastEnd - 0.5) {
      const double tail = r->end - lastEnd;
      if (tail >= 4 && tail <= 20) return InternalSpeechGap{lastEnd, r->end};
      // The latest matching region decides; if its tail is too short or too long, earlier regions
      // are not tried.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<WhisperRunner::RescueWindow> WhisperRunner::gapRescueWindow(const InternalSpeechGap& gap,
                                                                          double duration) {
  // A short gap is often a word the decode lost at a chunk edge, so the window reaches
  // well back for context; a long one is decoded from its own start.
  const bool wide = gap.right - gap.left > 12;
  RescueWindow window;
  window.start = std::max(0.0, gap.left - (wide ? 0.3 : 7.5));
  window.end = std::min(gap.right + 3.5, duration);
  // Starts a little inside the gap, so that the word before it, decoded a second time, is not
  // taken again.
  window.keepFrom = gap.left + (wide ? 0.1 : 0.75);
  window.keepTo = gap.right + 0.2;
  // For a gap from 0.5 to 4.5 in a recording of 5 seconds the window shrinks to 0 to 5, and no
  // rescue is tried.
  if (!(window.end - window.start >= kShortestWindow)) return std::nullopt;
  return window;
}

std::optional<WhisperRunner::RescueWindow> WhisperRunner::tailRescueWindow(const InternalSpeechGap& tail,
                                                                           double duration) {
  // A tail from 50 to 57 in a recording of 57.2 seconds is decoded from 46 to 57.2 and kept from
  // 50.4 to 57.2.
  RescueWindow window;
  window.start = std::max(0.0, tail.left - 4.0);
  window.end = std::min(tail.right + 0.5, duration);
  window.keepFrom = tail.left + 0.4;
  window.keepTo = tail.right + 0.2;
  if (!(window.end - window.start >= kShortestWindow)) return std::nullopt;
  return window;
}

// All or nothing: either every word in the keep range is returned or none. Word times must already
// be those of the whole recording, as decodeRescueWindow returns them.
std::optional<std::vector<TimedWord>> WhisperRunner::acceptedRescueWords(const std::vector<TimedWord>& words,
                                                                         const RescueWindow& window) {
  std::vector<TimedWord> kept;
  int speaking = 0;
  double confidenceSum = 0;
  int confidences = 0;
  for (const auto& w : words) {
    // The middle decides, so a word lying across an edge belongs to the side that holds most of
    // it.
    const double middle = (w.start + w.end) / 2;
    if (!(middle >= window.keepFrom && middle <= window.keepTo)) continue;
    kept.push_back(w);
    // Such words are kept with the others but count neither as speech nor towards the average
    // confidence.
    if (!TextUtil::containsSubtitleContent(w.text)) continue;
    ++speaking;
    if (w.confidence) {
      confidenceSum += *w.confidence;
      ++confidences;
    }
  }
  // Testing confidences first keeps the division from being by zero. Three words at 0.7, 0.6 and
  // 0.5 average 0.6 and pass; 0.6, 0.6 and 0.5 average about 0.57 and fail.
  if (speaking < 3 || confidences == 0 || confidenceSum / confidences < 0.58) return std::nullopt;
  return kept;
}

std::vector<TimedWord> WhisperRunner::decodeRescueWindow(const QString& windowWav, const RescueWindow& window,
                                                         const std::vector<TimedWord>& contextWords,
                                                         double contextEnd) {
  // A copy, so the changes below do not reach the parent's settings.
  Config childConfig = config_;
  // The child is told to use its accurate model, so that field receives whichever model the parent
  // is using now.
  childConfig.accurateModel = useAccurateModel_ && config_.accurateModel ? *config_.accurateModel : config_.model;
  childConfig.useDTW = false;
  const auto child = std::make_shared<WhisperRunner>(childConfig);
  child->setUseAccurateModel(true);
  child->setCarryContext(false);

  // Points into contextWords, which must not change until the prompt has been built.
  std::vector<const TimedWord*> before;
  for (const auto& w : contextWords) {
    if (w.end <= contextEnd) before.push_back(&w);
  }
  QString context;
  // The comparison comes before the subtraction because the sizes are unsigned: 55 words start at
  // 15, 12 words at 0.
  for (size_t i = before.size() > size_t(kContextWords) ? before.size() - kContextWords : 0; i < before.size(); ++i) {
    context += before[i]->text;
  }
  child->setPromptOverride(chunkPrompt(promptOverride_.value_or(config_.prompt), context, 180));

  // Registered for the decode only, so the session's pause and cancel reach the child.
  attachChildRunner(child);
  // Clears the registration on return and on an exception alike, under the lock that guards it.
  // Declared after child, it runs while the child still exists.
  struct Unregister {
    WhisperRunner* parent;
    ~Unregister() {
      std::lock_guard lock(parent->processStateLock_);
      parent->semanticRescueRunner_.reset();
    }
  } unregister{this};

  std::vector<TimedWord> words = child->decodeChunks(windowWav, std::nullopt, {}, window.end - window.start);
  const Stats childStats = child->stats();
  // The child's work counts in the parent's figures even if its words are turned down later.
  stats_.decodeSeconds += childStats.decodeSeconds;
  stats_.chunkCount += childStats.chunkCount;
  {
    std::lock_guard lock(processStateLock_);
    // A cancel during the decode must end the whole run here, not pass for a rescue that found few
    // words.
    if (isCancelled_) throw RunError::cancelled();
  }
  for (auto& w : words) {
    // The child counts from the start of the cut file: with a window starting at 12.5, its 8.0 is
    // 20.5 in the recording.
    w.start += window.start;
    w.end += window.start;
  }
  return words;
}

std::vector<TimedWord> WhisperRunner::rescueInternalGaps(const std::vector<TimedWord>& words, const QString& wav,
                                                         double duration) {
  // Checked before the audio is opened, which would be wasted work without a gap.
  if (internalSpeechGaps(words, stats_.speechRegions).empty()) return words;
  const auto source = openSourceAudio(wav);
  return rescueInternalGaps(words, *source, duration);
}

std::vector<TimedWord> WhisperRunner::rescueInternalGaps(const std::vector<TimedWord>& words,
                                                         const SourceAudio& source, double duration) {
  // The list is fixed before the loop, so words rescued from one gap neither add nor remove
  // others.
  const std::vector<InternalSpeechGap> gaps = internalSpeechGaps(words, stats_.speechRegions);
  if (gaps.empty()) return words;
  std::vector<TimedWord> result = words;
  bool accepted = false;
  for (size_t i = 0; i < gaps.size(); ++i) {
    const InternalSpeechGap& gap = gaps[i];
    const std::optional<RescueWindow> window = gapRescueWindow(gap, duration);
    if (!window) continue;
    PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(
        QStringLiteral("pcr-gap-rescue-") + upperUuid() + QStringLiteral("-") + QString::number(i));
    const QString windowWav = folder.filePath(QStringLiteral("gap.wav"));
    cutChunk(source, window->start, window->end, windowWav);
    // Passing result lets words rescued from earlier gaps serve as context for later ones.
    const std::vector<TimedWord> decoded = decodeRescueWindow(windowWav, *window, result, gap.left);
    std::optional<std::vector<TimedWord>> kept = acceptedRescueWords(decoded, *window);
    if (!kept) continue;
    for (auto& w : *kept) {
      // The word after the gap is already there; a rescued word stops just before it.
      if (w.end >= gap.right) w.end = std::max(w.start, gap.right - 0.01);
      result.push_back(std::move(w));
    }
    accepted = true;
  }
  if (accepted) {
    // Rescued words were appended at the end and have to be moved into their gaps. Without any,
    // the order is left as it came.
    sortByTime(result);
    stats_.internalGapRescueUsed = true;
  }
  return result;
}

std::vector<TimedWord> WhisperRunner::rescueTail(const std::vector<TimedWord>& words, const QString& wav,
                                                 double duration) {
  const std::optional<InternalSpeechGap> tail = tailSpeechGap(words, stats_.speechRegions);
  // The window is tested too, so the audio is opened only if a decode will follow.
  if (!tail || !tailRescueWindow(*tail, duration)) return words;
  const auto source = openSourceAudio(wav);
  return rescueTail(words, *source, duration);
}

std::vector<TimedWord> WhisperRunner::rescueTail(const std::vector<TimedWord>& words, const SourceAudio& source,
                                                 double duration) {
  const std::optional<InternalSpeechGap> tail = tailSpeechGap(words, stats_.speechRegions);
  if (!tail) return words;
  const std::optional<RescueWindow> window = tailRescueWindow(*tail, duration);
  if (!window) return words;

  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(QStringLiteral("pcr-tail-rescue-") + upperUuid());
  const QString windowWav = folder.filePath(QStringLiteral("tail.wav"));
  cutChunk(source, window->start, window->end, windowWav);
  // tail->left is the latest end of all words, so each of them may serve as context.
  const std::vector<TimedWord> decoded = decodeRescueWindow(windowWav, *window, words, tail->left);
  std::optional<std::vector<TimedWord>> kept = acceptedRescueWords(decoded, *window);
  if (!kept) return words;

  std::vector<TimedWord> result = words;
  // Ends need no trimming as they do in a gap, because no word follows the tail.
  result.insert(result.end(), kept->begin(), kept->end());
  sortByTime(result);
  stats_.internalGapRescueUsed = true;
  return result;
}

}  // namespace vorlane
