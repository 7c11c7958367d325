/*
 * Places a script over recognised speech and turns the result into timed subtitle lines. The
 * recognised words are flattened into one timed entry per alignment scalar, each sentence is
 * searched for in that stream, and the stretches of the sentences that are kept mark entries as
 * used. Long enough unused runs become inserted lines, which can then take the text of a sentence
 * that was not placed. Match positions are indices into that flattened vector, so both must come
 * from the same words. The lines are sorted only near the end, and report positions are taken
 * after that.
 */
#include "repair/post/hybrid_aligner.h"

#include "core/json_coding.h"
#include "core/script_window_search.h"
#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "repair/aligner.h"

#include <nlohmann/json.hpp>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vorlane {

namespace {

using namespace HybridAligner;

// Share of a sentence that must be matched before the scan over window starts may stop early: a
// sentence of 10 keys needs 9.
constexpr double kEarlyStop = 0.85;
constexpr double kCursorRatio = 0.5;          // also the ratio from which a sentence is revised
constexpr double kOutOfOrderMinimumEnd = 0.5;  // a line raised to its predecessor's start lasts at least this
constexpr double kSlotSpacing = 3.0;           // fallback layout without speech
constexpr double kSlotLength = 2.5;
// One shared bigram should not be enough to claim a sentence. Three characters have 2 bigrams, so
// a single hit would score 0.5 and pass the minimum of 0.35, while four have 3 and score 0.33.
constexpr int kMinReuseScalars = 4;
constexpr double kMinReuseOverlap = 0.35;

// The four third-person pronouns sound the same, so a recogniser cannot tell them apart. The
// search must fold both the stream and the sentence keys, or they would count as mismatches.
char32_t pronounClass(char32_t s) { return (s == U'他' || s == U'她' || s == U'它' || s == U'祂') ? U'他' : s; }

// Extra spoken characters a window may hold beyond the sentence's own length: a fifth from 15 keys
// up, otherwise 2. Integer division gives 2 for 14 keys, 3 for 15 and 8 for 40.
int windowSlack(int size) { return size / 5 >= 3 ? size / 5 : 2; }

HybridItem line(const QString& text, double start, double end, Source source, bool suspect) {
  return {SubtitleItem(text, start, end), source, suspect};
}

// Step 5 (uncovered speech): runs of spoken characters that no match used,
// long enough, cut into inserted lines.
void appendInsertedLines(const std::vector<SpokenChar>& spoken, const std::vector<bool>& used, const Options& options,
                         std::vector<HybridItem>& lines) {
  const std::size_t n = spoken.size();
  // The loop has no step of its own: a used entry moves it on by one, an unused run moves it to
  // the run's end.
  for (std::size_t a = 0; a < n;) {
    if (used[a]) {
      ++a;
      continue;
    }
    std::size_t b = a;
    while (b < n && !used[b]) ++b;
    // Both limits must hold. The duration runs from the start of the first entry to the end of the
    // last, so pauses inside the run count.
    if (spoken[b - 1].et - spoken[a].st >= options.minGapDur && static_cast<int>(b - a) >= options.minGapChars) {
      std::vector<TimedWord> words;
      // Trailing whitespace is moved to the front of the next word, so no word handed to the
      // segmenter ends in whitespace. What is still carried after the last entry is dropped.
      QString carry;
      for (std::size_t q = a; q < b; ++q) {
        const QString s = carry + spoken[q].original;
        qsizetype headEnd = s.size();
        while (headEnd > 0 && TextUtil::isWhitespaceScalar(s.at(headEnd - 1).unicode())) --headEnd;
        carry = s.mid(headEnd);
        if (headEnd > 0) words.emplace_back(s.left(headEnd), spoken[q].st, spoken[q].et, spoken[q].confidence);
      }
      for (SubtitleItem& item : SpeechSegmenter::segment(words, options.segmenter)) {
        // Only this run's words are passed, so speech that a script line used cannot affect the
        // confidence test.
        if (isLowConfidenceInsertion(item, words, options)) continue;
        // Appended behind the script lines regardless of time; align sorts them later.
        lines.push_back({std::move(item), Source::inserted, true});
      }
    }
    a = b;
  }
}

}  // namespace

// Step 6: an inserted line that shares enough bigrams with a skipped sentence
// takes its text. The overlap is bigramOverlap's, counted through an index
// from bigram to sentences: that keeps this linear in the shared bigrams
// rather than in lines times sentences.
void HybridAligner::reuseSkippedSentences(std::vector<HybridItem>& lines, QStringList& skipped) {
  if (skipped.isEmpty()) return;
  // sizes holds the bigram count of each skipped sentence, at the same position as in `skipped`,
  // and serves as the divisor below.
  std::vector<std::size_t> sizes;
  QHash<QString, std::vector<int>> index;
  for (qsizetype s = 0; s < skipped.size(); ++s) {
    const std::set<QString> bigrams = characterBigrams(TextUtil::alignmentText(skipped.at(s)));
    sizes.push_back(bigrams.size());
    for (const QString& b : bigrams) index[b].push_back(static_cast<int>(s));
  }
  // A sentence once taken is passed over for later lines, so it gives its text to one line at
  // most.
  std::vector<bool> taken(static_cast<std::size_t>(skipped.size()), false);
  // Counts for the current line only. They are set back to zero through `touched`, which avoids
  // clearing the whole vector for every line.
  std::vector<int> shared(static_cast<std::size_t>(skipped.size()), 0);
  std::vector<int> touched;
  for (HybridItem& l : lines) {
    if (l.source != Source::inserted) continue;
    const QString key = TextUtil::alignmentText(l.item.text);
    if (static_cast<int>(unicodeScalars(key).size()) < kMinReuseScalars) continue;
    const std::set<QString> bigrams = characterBigrams(key);
    touched.clear();
    for (const QString& b : bigrams) {
      const auto found = index.constFind(b);
      if (found == index.constEnd()) continue;
      for (int s : *found) {
        if (taken[static_cast<std::size_t>(s)]) continue;
        if (shared[static_cast<std::size_t>(s)]++ == 0) touched.push_back(s);
      }
    }
    // Ascending order together with the strict comparison below lets the earliest sentence win a
    // tie, whatever order the index produced.
    std::sort(touched.begin(), touched.end());
    int best = -1;
    double bestOverlap = 0;
    for (int s : touched) {
      // A sentence in `touched` shares at least one bigram, so the divisor is never zero. With 6
      // bigrams in the line, 10 in the sentence and 3 shared, the overlap is 3 / 6 = 0.5.
      const double overlap = static_cast<double>(shared[static_cast<std::size_t>(s)]) /
                             static_cast<double>(std::min(bigrams.size(), sizes[static_cast<std::size_t>(s)]));
      if (overlap > bestOverlap) {
        bestOverlap = overlap;
        best = s;
      }
      shared[static_cast<std::size_t>(s)] = 0;
    }
    if (best < 0 || bestOverlap < kMinReuseOverlap) continue;
    // The line keeps its spoken times and takes only the text. As a suspect script line it is
    // later reported under suspects and no longer under insertions.
    l.item.text = skipped.at(best);
    l.source = Source::script;
    l.suspect = true;
    taken[static_cast<std::size_t>(best)] = true;
  }
  QStringList left;
  for (qsizetype s = 0; s < skipped.size(); ++s) {
    if (!taken[static_cast<std::size_t>(s)]) left.append(skipped.at(s));
  }
  skipped = left;
}

QString HybridAligner::toString(Source source) {
  return source == Source::script ? QStringLiteral("script") : QStringLiteral("inserted");
}

// Compares against toString's output, so the two directions cannot drift apart. A new enumerator
// has to be added to this list as well.
std::optional<Source> HybridAligner::sourceFromString(const QString& raw) {
  for (Source s : {Source::script, Source::inserted}) {
    if (toString(s) == raw) return s;
  }
  return std::nullopt;
}

void HybridAligner::to_json(nlohmann::json& j, Source source) { j = toString(source).toStdString(); }

// A value that is not a string and an unknown string both throw, and `source` is then left
// unchanged.
void HybridAligner::from_json(const nlohmann::json& j, Source& source) {
  std::optional<Source> found;
  if (j.is_string()) found = sourceFromString(QString::fromStdString(j.get<std::string>()));
  if (!found) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "");
  source = *found;
}

// Spreads each word's time evenly over its scalars: three scalars in a word from 1.0 to 1.6 get
// 0.2 seconds each. Joining the originals of a stretch gives back its text with punctuation.
std::vector<SpokenChar> HybridAligner::spokenCharacters(const std::vector<TimedWord>& words) {
  std::vector<SpokenChar> out;
  for (const TimedWord& word : words) {
    const std::vector<char32_t> scalars = TextUtil::alignmentScalars(word.text);
    const std::size_t n = scalars.size();
    if (n == 0) {
      // A word of punctuation alone has no scalar to carry it, so its text joins the previous
      // entry. Before the first entry there is nothing to join and it is dropped.
      if (!out.empty()) out.back().original += word.text;
      continue;
    }
    std::vector<QString> originals;
    originals.reserve(n);
    QString pending;
    for (const QString& ch : graphemeClusters(word.text)) {
      const std::size_t k = TextUtil::alignmentScalars(ch).size();
      // Punctuation and spaces wait here for the next character that has a scalar, and stand in
      // front of it.
      if (k == 0) {
        pending += ch;
        continue;
      }
      originals.push_back(pending + ch);
      // A character with several scalars puts its text on the first and leaves the others empty,
      // so that joining them does not repeat it.
      for (std::size_t i = 1; i < k; ++i) originals.emplace_back();
      pending.clear();
    }
    // The word's scalars are those of its characters (the alignment is per
    // character for all but rare case mappings); pad or trim to be safe.
    originals.resize(n);
    if (!pending.isEmpty()) originals.back() += pending;
    const double step = (word.end - word.start) / static_cast<double>(n);
    for (std::size_t j = 0; j < n; ++j) {
      out.push_back({scalars[j], originals[j], word.start + static_cast<double>(j) * step,
                     word.start + static_cast<double>(j + 1) * step, word.confidence});
    }
  }
  return out;
}

// Finds the best stretch for each sentence, in script order, by the longest common subsequence
// over the candidate window starts. Sentences without alignment scalars get no match, and without
// spoken characters there are no matches at all.
std::vector<Match> HybridAligner::search(const QStringList& sentences, const std::vector<SpokenChar>& spoken) {
  std::vector<Match> matches;
  const int n = static_cast<int>(spoken.size());
  if (n == 0) return matches;
  std::vector<char32_t> stream;
  stream.reserve(spoken.size());
  for (const SpokenChar& c : spoken) stream.push_back(pronounClass(c.ch));

  std::vector<std::vector<char32_t>> keys;
  long long total = 0;
  for (const QString& sentence : sentences) {
    std::vector<char32_t> k = TextUtil::alignmentScalars(sentence);
    for (char32_t& s : k) s = pronounClass(s);
    total += static_cast<long long>(k.size());
    keys.push_back(std::move(k));
  }
  total = std::max(total, 1LL);

  std::vector<int> previous;
  std::vector<int> current;
  long long cursor = 0;
  long long consumed = 0;
  for (qsizetype k = 0; k < sentences.size(); ++k) {
    const std::vector<char32_t>& sentence = keys[static_cast<std::size_t>(k)];
    const int s = static_cast<int>(sentence.size());
    if (s == 0) continue;
    const auto window = ScriptWindowSearch::candidates(consumed, total, cursor, s, n);
    const int slack = windowSlack(s);
    previous.assign(static_cast<std::size_t>(s) + 1, 0);
    current.assign(static_cast<std::size_t>(s) + 1, 0);

    // Starting below zero lets the first start be accepted even when it matches nothing.
    int best = -1;
    long long bestStart = window.first;
    long long bestEnd = window.first;
    for (long long p = window.first; p < window.stop; ++p) {
      // Longest common subsequence of the window against the sentence, one
      // window character per row; E is where the full-sentence column first
      // reached its final value.
      const long long windowEnd = std::min<long long>(p + s + slack, n);
      // Two rolling rows are enough for the length. After the swap, `previous` is the row just
      // computed, so it must be zeroed again for each new start.
      std::fill(previous.begin(), previous.end(), 0);
      int W = 0;
      long long E = p;
      for (long long q = p; q < windowEnd; ++q) {
        const char32_t c = stream[static_cast<std::size_t>(q)];
        current[0] = 0;
        for (int j = 1; j <= s; ++j) {
          current[static_cast<std::size_t>(j)] =
              sentence[static_cast<std::size_t>(j - 1)] == c
                  ? previous[static_cast<std::size_t>(j - 1)] + 1
                  : std::max(previous[static_cast<std::size_t>(j)], current[static_cast<std::size_t>(j - 1)]);
        }
        std::swap(previous, current);
        // The end moves only when the match grows, so unrelated characters after the last useful
        // one stay outside. ABCD against ABxCDy reaches 4 at D and ends there, after five
        // characters.
        if (previous[static_cast<std::size_t>(s)] > W) {
          W = previous[static_cast<std::size_t>(s)];
          E = q + 1;
        }
        if (W == s) break;  // the rest of the window cannot change W or E
      }
      if (W > best) {
        best = W;
        bestStart = p;
        bestEnd = E;
      } else if (W == best && p == bestStart + 1) {
        // An equal score one position later shows that the character left behind was not needed.
        // For ABCD in xxABCD the start slides from 0 over 1 to 2, which trims the leading noise.
        bestStart = p;
        bestEnd = E;
      } else if (best >= kEarlyStop * s) {
        // With a good match in hand, the first start that neither improves nor continues it ends
        // the scan.
        break;
      }
    }
    // When nothing matched, the end equals the start, and this keeps the stretch at one character.
    const long long last = std::max(std::min<long long>(bestEnd - 1, n - 1), bestStart);
    Match match;
    match.si = static_cast<int>(k);
    match.bestI = static_cast<int>(bestStart);
    match.L = static_cast<int>(last - bestStart + 1);
    match.start = spoken[static_cast<std::size_t>(bestStart)].st;
    match.end = spoken[static_cast<std::size_t>(last)].et;
    match.ratio = static_cast<double>(best) / s;
    matches.push_back(match);
    // A weak match leaves the cursor where it was, so a wrong placement does not pull the
    // following sentences along.
    if (match.ratio >= kCursorRatio) cursor = last + 1;
    // Counts weakly matched sentences too, because this is progress through the script and not
    // through the speech.
    consumed += s;
  }
  return matches;
}

Result HybridAligner::align(const QStringList& sentences, const std::vector<TimedWord>& words,
                            const Options& options) {
  Result result;
  const std::vector<SpokenChar> spoken = spokenCharacters(words);
  if (spoken.empty()) {
    for (qsizetype k = 0; k < sentences.size(); ++k) {
      // Without speech the sentences are laid out evenly, at 0 to 2.5, 3 to 5.5 and so on. All are
      // suspect, and the report stays empty.
      const double start = static_cast<double>(k) * kSlotSpacing;
      result.items.push_back(line(sentences.at(k), start, start + kSlotLength, Source::script, true));
    }
    return result;
  }
  const int n = static_cast<int>(spoken.size());
  const std::vector<Match> matches = search(sentences, spoken);

  // Step 4: script lines.
  std::vector<HybridItem> lines;
  QStringList skipped;
  std::vector<bool> used(spoken.size(), false);
  double previousStart = -std::numeric_limits<double>::infinity();
  int lastRevised = -1;
  for (const Match& match : matches) {
    const QString& sentence = sentences.at(match.si);
    // The stretch of a dropped sentence is not marked as used, so its speech can still become
    // inserted lines, which may take the sentence back in step 6.
    if (match.ratio < options.dropThreshold) {
      skipped.append(sentence);
      continue;
    }
    QString text = sentence;
    if (options.followSpokenWording && match.ratio >= kCursorRatio) {
      // Starting behind the last revised entry keeps words where two matches overlap from being
      // written into both sentences. If nothing is left, the script text stands.
      const int from = std::max(lastRevised + 1, match.bestI);
      const int to = std::min(match.bestI + match.L - 1, n - 1);
      if (to >= from) {
        const std::vector<SpokenChar> stretch(spoken.begin() + from, spoken.begin() + to + 1);
        text = reviseSentence(sentence, stretch, options);
        lastRevised = to;
      }
    }
    double b = match.start;
    double e = match.end;
    // With a previous start of 10, a match from 9 to 9.8 becomes 10 to 10.5, while one from 9 to
    // 12 becomes 10 to 12. Starts therefore never decrease, and the stable sort below keeps script
    // lines in sentence order.
    if (b < previousStart && e <= previousStart + kOutOfOrderMinimumEnd) e = previousStart + kOutOfOrderMinimumEnd;
    b = std::max(previousStart, b);
    previousStart = b;
    lines.push_back(line(text, b, e, Source::script, match.ratio < options.suspectThreshold));
    for (int q = match.bestI; q < std::min(n, match.bestI + match.L); ++q) used[static_cast<std::size_t>(q)] = true;
  }

  // Steps 5 to 7: inserted lines, re-use of skipped sentences, noise clips.
  appendInsertedLines(spoken, used, options, lines);
  // Has to come before the noise clips: a line that takes a sentence becomes a script line, and so
  // is not removed and ends a run of inserted ones.
  reuseSkippedSentences(lines, skipped);
  const auto anchors = std::count_if(matches.begin(), matches.end(),
                                     [&](const Match& m) { return m.ratio >= options.suspectThreshold; });
  // Dropped sentences count in the divisor: 8 anchors among 10 matches give 0.8. The lower bound
  // of 1 covers a script without any match.
  const double anchorRatio =
      static_cast<double>(anchors) / static_cast<double>(std::max<std::size_t>(matches.size(), 1));
  if (options.dropInsertedClips && anchorRatio >= options.clipMinAnchorRatio) lines = dropNoiseClips(lines, options);

  // Steps 8, 9: order and timing.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const HybridItem& a, const HybridItem& b) { return a.item.start < b.item.start; });
  std::vector<SubtitleItem> items;
  items.reserve(lines.size());
  for (const HybridItem& l : lines) items.push_back(l.item);
  // The times are copied back by index, which relies on the items coming back in the same number
  // and order.
  items = Aligner::finalizeTimings(std::move(items), spoken.back().et);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].item.start = items[i].start;
    lines[i].item.end = items[i].end;
  }

  // Step 10: report.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    // Inserted lines may be flagged suspect as well, so the source is tested first and each line
    // is listed once at most.
    if (lines[i].source == Source::inserted) {
      result.report.insertions.push_back(position);
    } else if (lines[i].suspect) {
      result.report.suspects.push_back(position);
    }
  }
  result.report.skippedScript = skipped;
  result.report.anchorRatio = anchorRatio;
  result.items = std::move(lines);
  return result;
}

std::vector<HybridItem> HybridAligner::postprocess(const std::vector<HybridItem>& items, double maxGap) {
  std::vector<SubtitleItem> plain;
  plain.reserve(items.size());
  for (const HybridItem& i : items) plain.push_back(i.item);
  // Source and flag are joined again by index, so this too relies on one item back for each item
  // given, in order.
  plain = Aligner::postprocess(plain, maxGap);
  std::vector<HybridItem> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) out.push_back({plain[i], items[i].source, items[i].suspect});
  return out;
}

}  // namespace vorlane
