// Which lines the Full review hears again, before any audio is touched: every
// line is scored for seven kinds of risk, and the risky ones are grouped into
// short, ranked review windows.

#include "semantic_review/review_risks.h"

#include "core/string_matches.h"
#include "core/subtitle_item.h"
#include "core/text_util.h"
#include "engines/whisper_runner.h"
#include "platform/transform/characters.h"
#include "semantic_review/review_comparison.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace vorlane {

namespace {

// Most rules in this file add more than this in a single step, so one hit selects the line. A
// speech gap adds a third of its length, so one under 2.1 seconds needs help from another rule.
constexpr double kReviewThreshold = 0.7;
constexpr int kWindowLines = 4;
constexpr double kWindowGap = 2.5;
constexpr double kWindowSpan = 18.0;
// Measured with kPadding on both sides, unlike kWindowSpan, which is compared with the bare line
// times.
constexpr double kMergedSpan = 20.0;
constexpr double kPadding = 1.0;

// Both alternatives need a Han character directly beside the two to six letters, so a purely Latin
// line never matches, and neither does a longer word between Han characters.
const QString& embeddedLatinPattern() {
  static const QString pattern =
      QStringLiteral("[\\p{Han}][A-Za-z]{2,6}(?:[\\p{Han}]|$)|(?:^|[\\p{Han}])[A-Za-z]{2,6}[\\p{Han}]");
  return pattern;
}

// The patterns are applied independently and may overlap: a capitalised two-word name can be found
// as a whole by the last one and word by word by the second.
const QStringList& entityPatterns() {
  static const QStringList patterns{
      QStringLiteral("《([^》]{2,32})》"),
      QStringLiteral("(?<![A-Za-z0-9_-])([A-Za-z][A-Za-z0-9_-]{2,31})(?![A-Za-z0-9_-])"),
      QStringLiteral("(?<![A-Za-z])([A-Z][a-z]+(?:[ ]+[A-Z][a-z]+){1,3})(?![A-Za-z])")};
  return patterns;
}

// The first of the bracket pairs whose two marks occur a different number of times.
bool hasUnbalancedEntityMark(const QString& text) {
  static const char32_t pairs[][2] = {{U'《', U'》'}, {U'「', U'」'}, {U'『', U'』'},
                                      {U'（', U'）'}, {U'(', U')'},   {U'【', U'】'}};
  // Each pair has its own balance, so a surplus of one kind of bracket cannot be offset by another
  // kind.
  int balance[6] = {};
  forEachScalar(text, [&](char32_t s) {
    for (int p = 0; p < 6; ++p) {
      if (s == pairs[p][0]) ++balance[p];
      if (s == pairs[p][1]) --balance[p];
    }
  });
  return std::any_of(std::begin(balance), std::end(balance), [](int b) { return b != 0; });
}

// Characters left once whitespace and punctuation characters are removed.
int contentCharacterCount(const QString& text) {
  int n = 0;
  for (const QString& c : graphemeClusters(text)) {
    const char32_t first = firstScalar(c);
    if (!TextUtil::isWhitespaceScalar(first) && !TextUtil::isPunctuationScalar(first)) ++n;
  }
  return n;
}

// A key as a sequence with one element per character, for the edit distance.
Scalars characterSequence(const QString& key, QHash<QString, char32_t>& codes) {
  Scalars sequence;
  for (const QString& c : graphemeClusters(key)) {
    auto it = codes.find(c);
    // The next code is the map's size before the insertion, so codes run 0, 1, 2 and so on.
    // Sequences are comparable only when they were built with the same map.
    if (it == codes.end()) it = codes.insert(c, static_cast<char32_t>(codes.size()));
    sequence.push_back(*it);
  }
  return sequence;
}

// Collects the additions of all rules, with one slot per subtitle line. A slot stays empty until
// the first addition, so lines without any risk are left out of the sorted result. Line numbers
// passed in must already be in range.
class RiskTable {
 public:
  explicit RiskTable(std::size_t lines) : risks_(lines) {}

  // Scores accumulate on every call, even for a reason the line already has: two entity-variant
  // hits give 1.64.
  void add(int line, double amount, const char* reason) {
    std::optional<WhisperRunner::TimelineReviewRisk>& risk = risks_[static_cast<std::size_t>(line)];
    if (!risk) risk = WhisperRunner::TimelineReviewRisk{line, 0, {}};
    risk->score += amount;
    risk->reasons.insert(QString::fromLatin1(reason));
  }

  std::vector<WhisperRunner::TimelineReviewRisk> sorted() const {
    std::vector<WhisperRunner::TimelineReviewRisk> out;
    for (const auto& risk : risks_) {
      if (risk) out.push_back(*risk);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      if (a.score != b.score) return a.score > b.score;
      return a.itemIndex < b.itemIndex;
    });
    return out;
  }

 private:
  std::vector<std::optional<WhisperRunner::TimelineReviewRisk>> risks_;
};

void addEntityVariants(const std::vector<SubtitleItem>& items, RiskTable& table) {
  struct Mention {
    int line;
    Scalars key;  // one element per character
  };
  std::vector<Mention> mentions;
  QHash<QString, char32_t> codes;
  for (std::size_t line = 0; line < items.size(); ++line) {
    for (const QString& pattern : entityPatterns()) {
      for (const QString& mention : matches(items[line].text, pattern)) {
        mentions.push_back({static_cast<int>(line), characterSequence(entityComparisonKey(mention), codes)});
      }
    }
  }
  // Mentions repeat a few names, so whether two keys match is decided once per
  // pair of distinct keys, and only for keys within two characters of each
  // other in length; the mention pairs are then walked in the rule's order,
  // so the additions come in the same order as a comparison of every pair.
  std::vector<Scalars> keys;
  std::map<Scalars, std::size_t> keyIds;
  std::vector<std::size_t> keyOf(mentions.size());
  for (std::size_t i = 0; i < mentions.size(); ++i) {
    // The id is the position the key is about to take in keys, so the push_back must follow at
    // once whenever a new entry was added.
    const auto [it, added] = keyIds.emplace(mentions[i].key, keys.size());
    if (added) keys.push_back(mentions[i].key);
    keyOf[i] = it->second;
  }
  std::map<std::size_t, std::vector<std::size_t>> byLength;
  for (std::size_t k = 0; k < keys.size(); ++k) byLength[keys[k].size()].push_back(k);
  std::vector<std::vector<std::size_t>> matchingKeys(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const Scalars& a = keys[k];
    // The sizes are unsigned, so subtracting 2 from a shorter key would wrap around.
    const std::size_t lowest = a.size() >= 2 ? a.size() - 2 : 0;
    for (auto bucket = byLength.lower_bound(lowest); bucket != byLength.end() && bucket->first <= a.size() + 2;
         ++bucket) {
      for (std::size_t other : bucket->second) {
        if (other <= k) continue;  // distinct keys differ, so a == b is never compared
        const Scalars& b = keys[other];
        const std::size_t shorter = std::min(a.size(), b.size());
        if (shorter < 4) continue;
        // Keys of 4 to 9 characters may differ by one edit, 10 to 14 by two and 15 to 19 by three;
        // shorter keys were skipped above, since one edit changes too much of them.
        const int allowed = shorter <= 4 ? 1 : static_cast<int>(shorter / 5);
        if (editDistance(a, b) <= allowed) {
          matchingKeys[k].push_back(other);
          matchingKeys[other].push_back(k);
        }
      }
    }
  }
  // Marks the partners of the current mention's key, so the inner loop tests each later mention
  // with one lookup. All entries must be zero again before the next mention.
  std::vector<char> matchesKey(keys.size(), 0);
  for (std::size_t i = 0; i < mentions.size(); ++i) {
    const std::vector<std::size_t>& partners = matchingKeys[keyOf[i]];
    if (partners.empty()) continue;
    for (std::size_t k : partners) matchesKey[k] = 1;
    // Starting after i visits each pair once; matchingKeys holds both directions, so it does not
    // matter which spelling comes first.
    for (std::size_t j = i + 1; j < mentions.size(); ++j) {
      if (!matchesKey[keyOf[j]]) continue;
      table.add(mentions[i].line, 0.82, "entity-variant");
      table.add(mentions[j].line, 0.82, "entity-variant");
    }
    for (std::size_t k : partners) matchesKey[k] = 0;
  }
}

// overlappingWordConfidence of every line, without reading every word for each:
// a word overlapping a line starts within the longest word duration before it.
std::vector<double> lineConfidences(const std::vector<SubtitleItem>& items, const std::vector<TimedWord>& words) {
  std::vector<std::size_t> byStart;
  double longest = 0;
  for (std::size_t k = 0; k < words.size(); ++k) {
    // An infinite end is kept: longest then becomes infinite and the search below starts at the
    // first word.
    if (!std::isfinite(words[k].start) || std::isnan(words[k].end)) continue;  // such a word overlaps nothing
    byStart.push_back(k);
    longest = std::max(longest, words[k].end - words[k].start);
  }
  std::stable_sort(byStart.begin(), byStart.end(),
                   [&](std::size_t a, std::size_t b) { return words[a].start < words[b].start; });
  std::vector<double> out;
  out.reserve(items.size());
  std::vector<std::size_t> overlapping;
  for (const SubtitleItem& item : items) {
    // A second more than needed, so no rounding of the durations can drop a word.
    const double from = item.start - longest - 1.0;
    // Anything starting at or before this bound has ended before the line begins. For a line
    // starting at 20.0 and a longest word of 0.8 seconds, the search begins after 18.2.
    auto it = std::upper_bound(byStart.begin(), byStart.end(), from,
                               [&](double t, std::size_t k) { return t < words[k].start; });
    overlapping.clear();
    for (; it != byStart.end() && words[*it].start < item.end; ++it) {
      const TimedWord& word = words[*it];
      // A word that only touches the line's start does not overlap it, and words without a
      // confidence are left out of the average instead of counting as zero.
      if (word.end > item.start && word.confidence) overlapping.push_back(*it);
    }
    // Summed in list order, as overlappingWordConfidence does.
    std::sort(overlapping.begin(), overlapping.end());
    double sum = 0;
    for (std::size_t k : overlapping) sum += *words[k].confidence;
    // The neutral 0.5 lies above the 0.48 limit of the confidence rule but below the 0.62 of the
    // short-entity rule, so a line without scored words is flagged only if it has one or two
    // content characters.
    out.push_back(overlapping.empty() ? 0.5 : sum / static_cast<double>(overlapping.size()));
  }
  return out;
}

// Looks for pauses between consecutive words that lie inside detected speech, where words may be
// missing, and raises the lines on either side. With words ending at 10.0 and resuming at 12.4,
// the amount is 0.8; it goes to the last line ending within 9.0 to 12.4 and to the first line
// starting within 10.0 to 13.4. One line can receive both additions.
void addSilentGaps(const std::vector<SubtitleItem>& items, const std::vector<TimedWord>& words,
                   const std::vector<WhisperRunner::SpeechRegion>& regions, RiskTable& table) {
  if (regions.empty()) return;
  std::vector<TimedWord> sorted = words;
  std::stable_sort(sorted.begin(), sorted.end(), [](const TimedWord& a, const TimedWord& b) { return a.start < b.start; });
  const int lines = static_cast<int>(items.size());
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    const double earlierEnd = sorted[k - 1].end;
    const double laterStart = sorted[k].start;
    const double gap = laterStart - earlierEnd;
    // Written as a negation so that a NaN gap is skipped too.
    if (!(gap >= 1.2)) continue;
    // One region must cover the whole gap, with 0.15 seconds of tolerance at each end; two regions
    // that meet inside it do not count.
    const bool insideSpeech = std::any_of(regions.begin(), regions.end(), [&](const auto& region) {
      return region.start <= earlierEnd + 0.15 && region.end >= laterStart - 0.15;
    });
    if (!insideSpeech) continue;
    // The amount stops growing at a gap of 4.2 seconds.
    const double amount = std::min(gap / 3.0, 1.4);
    for (int line = lines - 1; line >= 0; --line) {
      const double end = items[static_cast<std::size_t>(line)].end;
      if (end >= earlierEnd - 1.0 && end <= laterStart) {
        table.add(line, amount, "vad-token-gap");
        break;
      }
    }
    for (int line = 0; line < lines; ++line) {
      const double start = items[static_cast<std::size_t>(line)].start;
      if (start >= earlierEnd && start <= laterStart + 1.0) {
        table.add(line, amount, "vad-token-gap");
        break;
      }
    }
  }
}

// The window must not be empty and its indices must be ascending, so that the first and last
// entries stand for its earliest and latest line; windowEnd relies on the same.
double windowStart(const std::vector<SubtitleItem>& items, const std::vector<int>& window) {
  return items[static_cast<std::size_t>(window.front())].start;
}

double windowEnd(const std::vector<SubtitleItem>& items, const std::vector<int>& window) {
  return items[static_cast<std::size_t>(window.back())].end;
}

}  // namespace

QString entityComparisonKey(const QString& text) {
  QString key;
  for (const QString& c : graphemeClusters(text.toLower())) {
    // The first scalar decides for the whole cluster, so combining marks stay with their letter,
    // while "Red-Hill" and "RedHill" both become "redhill".
    if (QChar::isLetterOrNumber(firstScalar(c))) key += c;
  }
  return key;
}

// Runs every rule against one table, so independent weak signs can add up on the same line.
// Suspect indices out of range are ignored.
std::vector<WhisperRunner::TimelineReviewRisk> WhisperRunner::timelineReviewRisks(
    const std::vector<SubtitleItem>& items, const std::vector<TimedWord>& words,
    const std::vector<SpeechRegion>& speechRegions, const std::vector<int>& suspectIndices) {
  RiskTable table(items.size());
  const int lines = static_cast<int>(items.size());
  for (int index : suspectIndices) {
    if (index >= 0 && index < lines) table.add(index, 1.0, "semantic");
  }
  const std::vector<double> confidences = lineConfidences(items, words);
  for (int line = 0; line < lines; ++line) {
    const SubtitleItem& item = items[static_cast<std::size_t>(line)];
    const double c = confidences[static_cast<std::size_t>(line)];
    // The amount grows as confidence falls: 0.30 adds 0.85 + 0.18 = 1.03.
    if (c < 0.48) table.add(line, 0.85 + (0.48 - c), "confidence");
    const int content = contentCharacterCount(item.text);
    // A line of punctuation alone has a count of 0 and is not treated as short.
    if ((content == 1 || content == 2) && (c < 0.62 || item.end - item.start < 0.55)) {
      table.add(line, 0.72, "short-entity");
    }
    if (!matches(item.text, embeddedLatinPattern()).isEmpty()) table.add(line, 0.82, "embedded-latin");
    if (hasUnbalancedEntityMark(item.text)) table.add(line, 0.9, "unbalanced-entity-mark");
  }
  addEntityVariants(items, table);
  addSilentGaps(items, words, speechRegions, table);
  return table.sorted();
}

// Selects the lines at or above the threshold, groups neighbours in time, ranks the groups by
// their highest score and then spends the audio budget in that order. The windows list only
// selected lines, so indices inside one may have gaps.
std::vector<std::vector<int>> WhisperRunner::reviewWindows(const std::vector<SubtitleItem>& items,
                                                           const std::vector<TimelineReviewRisk>& risks,
                                                           std::optional<double> maxReviewAudioSeconds) {
  const int lines = static_cast<int>(items.size());
  std::unordered_map<int, double> scores;
  std::vector<int> selected;
  for (const TimelineReviewRisk& risk : risks) {
    if (risk.itemIndex < 0 || risk.itemIndex >= lines || !(risk.score >= kReviewThreshold)) continue;
    // For an index listed twice only the first score is kept, which also keeps selected free of
    // duplicates.
    if (scores.emplace(risk.itemIndex, risk.score).second) selected.push_back(risk.itemIndex);
  }
  if (selected.empty()) return {};
  // Risks may arrive ordered by score, but the grouping below looks only at the most recent window
  // and needs ascending indices.
  std::sort(selected.begin(), selected.end());

  std::vector<std::vector<int>> windows;
  for (int index : selected) {
    const SubtitleItem& item = items[static_cast<std::size_t>(index)];
    if (!windows.empty()) {
      std::vector<int>& window = windows.back();
      // All three limits must hold. Lines at 0-3 and 5-8 share a window, with a gap of 2 and a
      // span of 8; a line at 20-23 starts a new one. A single line longer than the span limit
      // still gets its own window.
      if (static_cast<int>(window.size()) < kWindowLines && item.start - windowEnd(items, window) <= kWindowGap &&
          item.end - windowStart(items, window) <= kWindowSpan) {
        window.push_back(index);
        continue;
      }
    }
    windows.push_back({index});
  }
  std::stable_sort(windows.begin(), windows.end(),
                   [&](const std::vector<int>& a, const std::vector<int>& b) { return reviewGroupPrecedes(a, b, scores); });

  if (!maxReviewAudioSeconds) return windows;
  const double cap = *maxReviewAudioSeconds;
  // The negated test also returns nothing for a NaN cap.
  if (!(cap > 0)) return {};
  std::vector<std::vector<int>> taken;
  double used = 0;
  for (std::vector<int>& window : windows) {
    double cost = windowEnd(items, window) - windowStart(items, window) + 2.0;
    if (cost < 1.0) cost = 1.0;
    // The first window is taken even when it exceeds the cap. A later one that does not fit is
    // skipped without ending the loop: with a cap of 20 and costs 12, 10 and 7, the first and
    // third are taken. The minimum cost of 1.0 keeps used above zero after the first.
    if (used == 0 || used + cost <= cap) {
      used += cost;
      taken.push_back(std::move(window));
    }
  }
  return taken;
}

std::vector<std::vector<int>> WhisperRunner::mergeReviewWindows(const std::vector<std::vector<int>>& windows,
                                                                const std::vector<SubtitleItem>& items) {
  std::vector<std::vector<int>> merged = windows;
  // Each merge restarts the scan, because positions have shifted and the joined window may now
  // reach another neighbour. Every merge removes one window, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<std::size_t> order;
    for (std::size_t p = 0; p < merged.size(); ++p) {
      // Empty windows keep their place in the result but have no start or end to compare.
      if (!merged[p].empty()) order.push_back(p);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return windowStart(items, merged[a]) < windowStart(items, merged[b]);
    });
    for (std::size_t k = 1; k < order.size() && !changed; ++k) {
      const std::vector<int>& a = merged[order[k - 1]];
      const std::vector<int>& b = merged[order[k]];
      // The gap is measured between the padded windows: an end at 10 and a start at 14 leave 13 -
      // 11 = 2, so unpadded gaps of up to 4.5 seconds can still merge.
      const double gap = std::max(0.0, windowStart(items, b) - kPadding) - (windowEnd(items, a) + kPadding);
      if (gap > kWindowGap) continue;
      std::vector<int> joined = a;
      joined.insert(joined.end(), b.begin(), b.end());
      // Sorting and removing duplicates restores the ascending order that windowStart and
      // windowEnd need for the span check.
      std::sort(joined.begin(), joined.end());
      joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
      const double span =
          windowEnd(items, joined) + kPadding - std::max(0.0, windowStart(items, joined) - kPadding);
      if (span > kMergedSpan) continue;
      const std::size_t earlier = std::min(order[k - 1], order[k]);
      const std::size_t later = std::max(order[k - 1], order[k]);
      // The joined window takes the place of whichever came first in the list, keeping the better
      // rank when the input is ranked. Erasing the later position does not move the earlier one,
      // but it ends the use of a and b, so the scan must stop here.
      merged[earlier] = std::move(joined);
      merged.erase(merged.begin() + static_cast<long>(later));
      changed = true;
    }
  }
  return merged;
}

}  // namespace vorlane
