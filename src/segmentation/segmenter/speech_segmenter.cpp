#include "segmentation/segmenter/speech_segmenter.h"

#include "core/text_util.h"
#include "core/word_breaker_quantity.h"
#include "platform/transform/characters.h"
#include "segmentation/boundary_model/boundary_feature_protocol.h"
#include "segmentation/segmenter/speech_segmenter_run.h"
#include "segmentation/word_breaker/legal_boundary.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/phrase_cut_predicates.h"
#include "segmentation/word_breaker/semantic_boundaries.h"
#include "segmentation/word_breaker/sentence_pauses.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace vorlane {
namespace SpeechSegmenter {

namespace detail {

namespace {

constexpr QStringView kSentenceEndMarks = u"。！？!?；;…";
constexpr QStringView kClauseMarks = u"，,、：:";
constexpr QStringView kBracketMarks = u"《》「」『』“”‘’（）【】";
constexpr QStringView kOpeningMarks = u"《「『“‘（【";
constexpr QStringView kClosingMarks = u"》」』”’）】";  // in the order of kOpeningMarks
constexpr QStringView kFunctionCharacters = u"的了着和与及把被让";
constexpr QStringView kLocatives = u"中里内上下间";
constexpr int kShortBracket = 31;        // characters after which a quote no longer swallows sentence ends
constexpr int kWindowContext = 40;       // characters of context either side of a cut stretch

const QStringList& discourseStarters() {
  static const QStringList list =
      WordBreaker::detail::wordList(u"但是 然而 不过 所以 因为 如果 虽然 并且 而且 最后 首先");
  return list;
}

const QStringList& connectiveOpeners() {
  static const QStringList list = WordBreaker::detail::wordList(u"呃这样 嗯这样 啊这样 这样的话 因此 所以");
  return list;
}

QString fullWidth(const QString& mark) {
  if (mark == u",") return QStringLiteral("，");
  if (mark == u";") return QStringLiteral("；");
  if (mark == u":") return QStringLiteral("：");
  if (mark == u"!") return QStringLiteral("！");
  if (mark == u"?") return QStringLiteral("？");
  return mark;
}

bool hasSentenceEndMark(const QString& marks) {
  return std::any_of(marks.begin(), marks.end(), [](QChar m) { return kSentenceEndMarks.contains(m); });
}

bool isPunctuationOrSymbol(const QString& ch) {
  const char32_t s = firstScalar(ch);
  const auto category = QChar::category(s);
  return (category >= QChar::Punctuation_Connector && category <= QChar::Punctuation_Other) ||
         (category >= QChar::Symbol_Math && category <= QChar::Symbol_Other);
}

// Scalars that the tokenizer may join into one letter or digit run (its
// run scalars and then some: any letter, mark or number outside U+4E00…U+9FFF).
bool mayJoinRun(QStringView ch) {
  if (ch.isEmpty()) return false;
  const QChar u = ch.front();
  if (u.isSurrogate()) return true;
  if (u.unicode() >= 0x4E00 && u.unicode() <= 0x9FFF) return false;
  return u.isLetterOrNumber() || u.isMark();
}

}  // namespace

std::vector<Window> windows(int n, const std::vector<int>& stretchCuts, const std::vector<int>& words, int limit,
                            int context) {
  if (n <= limit) return {Window{0, n, 0, n + 1}};
  std::vector<int> ends;
  for (int c : stretchCuts) {
    if (c > 0 && c < n) ends.push_back(c);
  }
  ends.push_back(n);
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

  const int budget = limit - 2 * context;
  std::vector<Window> out;
  std::size_t next = 0;
  for (int s = 0; s < n;) {
    int e = -1;
    while (next < ends.size() && ends[next] <= s) ++next;
    while (next < ends.size() && ends[next] - s <= budget) e = ends[next++];
    if (e < 0) {
      // A stretch longer than a window: cut it near a word boundary.
      e = WordBreaker::nearest(words, s + budget, budget / 4, s, s + budget + 1, s + budget);
    }
    out.push_back(Window{std::max(0, s - context), std::min(n, e + context), s, e});
    s = e;
  }
  out.back().keepTo = n + 1;
  return out;
}

Run::Run(const std::vector<TimedWord>& words, const Options& options, const SegmenterBoundaryModel& model)
    : options(options), model(model), modelEnabled(model.isEnabled()) {
  buildStream(words);
}

void Run::buildStream(const std::vector<TimedWord>& words) {
  int depth = 0;
  int bracketStart = 0;
  bool noBracketOpen = true;
  int openCounts[7] = {0, 0, 0, 0, 0, 0, 0};
  bool afterSentence = false;
  std::vector<int> sentenceStarts;

  // A recording repeats a few thousand characters: a stream character
  // shares the text of the last one like it seen, so that the stream holds
  // few strings of its own however long it is.
  std::vector<QString> seen(1024);
  const auto append = [&](const QString& ch, double st, double et, double confidence, bool latinSpace) {
    QString& like = seen[(ch.isEmpty() ? 0u : ch.front().unicode()) % seen.size()];
    if (like != ch) like = ch;
    c.push_back(StreamCharacter{like, st, et, confidence, latinSpace});
    trailing.emplace_back();
    sentenceEnd.push_back(false);
    clauseEnd.push_back(false);
    enumerationComma.push_back(false);
    wordEnd.push_back(false);
    glued.push_back(false);
  };
  bool swallowedEnd = false;  // a sentence-end mark inside the open short bracket
  int asciiQuotes = 0;        // straight double quotes so far: an even count before one opens a quotation

  // The stream holds at most one character per UTF-16 unit of the words:
  // reserved once, its arrays are not copied as they grow.
  std::size_t units = 0;
  for (const TimedWord& word : words) units += static_cast<std::size_t>(word.text.size());
  c.reserve(units);
  trailing.reserve(units);
  sentenceEnd.reserve(units);
  clauseEnd.reserve(units);
  enumerationComma.reserve(units);
  wordEnd.reserve(units);
  glued.reserve(units + 1);

  // A symbol sees its neighbours across word edges: the characters of the
  // words are split one word ahead, never all at once, so that what is held
  // stays the same size however long the recording.
  QStringList chars;
  QStringList nextChars;
  std::size_t nextWord = 0;  // the word whose characters nextChars holds
  const auto splitAhead = [&](std::size_t from) {
    nextChars.clear();
    for (nextWord = from; nextWord < words.size(); ++nextWord) {
      nextChars = graphemeClusters(words[nextWord].text);
      if (!nextChars.isEmpty()) return;
    }
  };
  splitAhead(0);
  QString before;  // the character before the current one, in any word
  glued.assign(1, false);
  for (std::size_t w = 0; w < words.size(); ++w) {
    const TimedWord& word = words[w];
    if (w < nextWord) continue;  // no characters
    chars.swap(nextChars);
    splitAhead(w + 1);
    int kept = 0;
    for (const QString& ch : chars) kept += TextUtil::isWhitespaceCharacter(ch) ? 0 : 1;
    if (kept == 0) {
      before = chars.back();
      continue;
    }
    const double duration = (word.end - word.start) / kept;
    const double confidence = word.confidence.value_or(0.0);
    bool spaceSeen = false;
    int k = 0;
    for (qsizetype at = 0; at < chars.size(); ++at) {
      const QString& ch = chars[at];
      const QString previous = std::exchange(before, ch);
      const QString after = at + 1 < chars.size() ? chars[at + 1] : nextChars.isEmpty() ? QString() : nextChars.front();
      if (TextUtil::isWhitespaceCharacter(ch)) {
        spaceSeen = true;
        continue;
      }
      const double st = word.start + k * duration;
      const double et = word.start + (k + 1) * duration;
      ++k;
      const TextUtil::NumberSymbol symbol = TextUtil::numberSymbolRole(previous, ch, after);
      const bool shortBracketOpen =
          depth > 0 && !noBracketOpen && static_cast<int>(c.size()) - bracketStart < kShortBracket;
      if (symbol != TextUtil::NumberSymbol::none && (symbol == TextUtil::NumberSymbol::prefix || !c.empty())) {
        // Part of the number beside it: an ordinary character that no cut separates from its number.
        if (afterSentence && symbol == TextUtil::NumberSymbol::prefix) {
          sentenceStarts.push_back(static_cast<int>(c.size()));
          afterSentence = false;
        }
        if (symbol != TextUtil::NumberSymbol::prefix) glued.back() = true;
        append(ch, st, et, confidence, false);
        if (symbol != TextUtil::NumberSymbol::suffix) glued.back() = true;
        spaceSeen = false;
      } else if (WordBreaker::detail::isOneOf(ch, kSentenceEndMarks)) {
        spaceSeen = false;
        if (c.empty()) continue;
        trailing.back() += fullWidth(ch);
        if (shortBracketOpen) {
          // Kept in the text; the quote's closing mark ends the sentence instead.
          swallowedEnd = true;
          continue;
        }
        sentenceEnd.back() = true;
        afterSentence = true;
      } else if (WordBreaker::detail::isOneOf(ch, kClauseMarks)) {
        spaceSeen = false;
        if (c.empty()) continue;
        trailing.back() += fullWidth(ch);
        clauseEnd.back() = true;
        if (ch == u"、") enumerationComma.back() = true;
      } else if (WordBreaker::detail::isOneOf(ch, kBracketMarks)) {
        const qsizetype opening = kOpeningMarks.indexOf(ch.front());
        bool closesAfterEnd = false;
        if (opening >= 0) {
          if (depth == 0) {
            bracketStart = static_cast<int>(c.size());
            noBracketOpen = false;
            swallowedEnd = false;
          }
          ++openCounts[opening];
          ++depth;
          // An opening mark after a sentence end begins the next sentence.
          if (afterSentence) {
            sentenceStarts.push_back(static_cast<int>(c.size()));
            afterSentence = false;
          }
        } else {
          const qsizetype closing = kClosingMarks.indexOf(ch.front());
          if (closing >= 0 && openCounts[closing] > 0) {
            --openCounts[closing];
            --depth;
            if (depth == 0) {
              bracketStart = 0;
              noBracketOpen = true;
              closesAfterEnd = swallowedEnd && !c.empty() && hasSentenceEndMark(trailing.back());
              swallowedEnd = false;
            }
          }
          // A closing mark right after a sentence end closes that sentence.
          if (!c.empty() && sentenceEnd.back() && afterSentence) {
            sentenceEnd.back() = false;
            closesAfterEnd = true;
          }
        }
        append(ch, st, et, confidence, false);
        if (closesAfterEnd) {
          sentenceEnd.back() = true;
          afterSentence = true;
        }
        spaceSeen = false;
      } else if (TextUtil::isNameJoiner(ch)) {
        // Part of the name it joins (玛丽·居里): a character of the line that no cut separates from either side.
        if (!c.empty()) glued.back() = true;
        append(ch, st, et, confidence, false);
        glued.back() = true;
        spaceSeen = false;
      } else if (isPunctuationOrSymbol(ch)) {
        // A mark with no rule of its own stays where it stands: one that
        // opens something (a bracket, a quotation mark) goes with what
        // follows it, any other with the character before it.
        const bool opens = TextUtil::isOpeningMark(ch) || (ch == u"\"" && asciiQuotes % 2 == 0);
        if (ch == u"\"") ++asciiQuotes;
        if (opens || c.empty()) {
          if (afterSentence) {
            sentenceStarts.push_back(static_cast<int>(c.size()));
            afterSentence = false;
          }
          append(ch, st, et, confidence, false);
          glued.back() = true;
          spaceSeen = false;
        } else {
          // A space before it between two ASCII words is kept with it ("A - B").
          if (spaceSeen && TextUtil::isAsciiAlphanumericCharacter(c.back().ch)) trailing.back() += u' ';
          trailing.back() += ch;
        }
      } else {
        if (afterSentence) {
          sentenceStarts.push_back(static_cast<int>(c.size()));
          afterSentence = false;
        }
        const bool latinSpace = spaceSeen && !c.empty() && TextUtil::isAsciiAlphanumericCharacter(c.back().ch) &&
                                TextUtil::isAsciiAlphanumericCharacter(ch);
        append(ch, st, et, confidence, latinSpace);
        spaceSeen = false;
      }
    }
    if (!c.empty()) wordEnd.back() = true;
  }

  sentenceStart.assign(c.size() + 1, false);
  for (int s : sentenceStarts) sentenceStart[static_cast<std::size_t>(s)] = true;
  plainAt.reserve(c.size() + 1);
  plain.reserve(static_cast<qsizetype>(units));
  for (const StreamCharacter& sc : c) {
    plainAt.push_back(static_cast<int>(plain.size()));
    plain += sc.ch;
  }
  plainAt.push_back(static_cast<int>(plain.size()));
}

QString Run::plainRange(int a, int b) const {
  a = std::clamp(a, 0, size());
  b = std::clamp(b, a, size());
  return plain.mid(plainAt[a], plainAt[b] - plainAt[a]);
}

QString Run::textRange(int a, int b) const {
  QString out;
  for (int k = a; k < b; ++k) {
    out += c[k].ch;
    if (k + 1 < b) out += trailing[k];
  }
  return out;
}

void Run::emit(int end) {
  const int n = size();
  if (lineStart >= n || end < lineStart || end >= n) return;
  QString text;
  for (int k = lineStart; k <= end; ++k) {
    if (c[k].latinSpaceBefore && !text.isEmpty()) text += u' ';
    text += c[k].ch;
    text += trailing[k];
  }
  Part part;
  part.item = SubtitleItem(text, c[lineStart].st, c[end].et);
  part.hardProtectedStart = lineStart >= 1 && sentenceStart[lineStart];
  part.clauseProtectedStart = lineStart >= 1 && clauseEnd[lineStart - 1] && !parts.empty() &&
                              TextUtil::subtitleDisplayLength(parts.back().item.text) >= 6;
  part.latinSpaceBefore = c[lineStart].latinSpaceBefore;
  parts.push_back(std::move(part));
  lineLength -= end - lineStart + 1;
  lineStart = end + 1;
}

void Run::collectCandidates(bool windowed) {
  const int n = size();

  // The annotated text: every character followed by its punctuation, with
  // the number of stream characters before each of its offsets.
  QString annotated;
  std::vector<int> streamAt;
  std::vector<int> annotatedAt;  // annotated offset of stream character k; n + 1 entries
  std::size_t marks = 0;
  for (const QString& t : trailing) marks += static_cast<std::size_t>(t.size());
  annotated.reserve(plain.size() + static_cast<qsizetype>(marks));
  streamAt.reserve(static_cast<std::size_t>(n) + marks + 1);
  annotatedAt.reserve(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k < n; ++k) {
    annotatedAt.push_back(static_cast<int>(streamAt.size()));
    annotated += c[k].ch;
    streamAt.push_back(k);
    for (int m = characterCount(trailing[k]); m > 0; --m) streamAt.push_back(k + 1);
    annotated += trailing[k];
  }
  annotatedAt.push_back(static_cast<int>(streamAt.size()));
  streamAt.push_back(n);

  // The offsets ascend and so do their stream positions.
  const auto translate = [&](const auto& offsets, std::vector<int>& into, std::vector<bool>& at) {
    into.clear();
    at.assign(static_cast<std::size_t>(n) + 1, false);
    for (int o : offsets) {
      if (o < 0 || o >= static_cast<int>(streamAt.size())) continue;
      const int p = streamAt[static_cast<std::size_t>(o)];
      if (p < 0 || p > n || at[static_cast<std::size_t>(p)]) continue;
      at[static_cast<std::size_t>(p)] = true;
      into.push_back(p);
    }
  };
  translate(WordBreaker::boundaryList(annotated), wordBoundaries, wordBoundaryAt_);

  // Semantic boundaries sentence by sentence (the next one as context), so
  // that a sentence is cut the same wherever it stands in the recording.
  std::vector<int> sentenceEnds;
  for (int k = 0; k + 1 < n; ++k) {
    if (sentenceEnd[k]) sentenceEnds.push_back(annotatedAt[k + 1]);
  }
  translate(WordBreaker::semanticBoundariesByStretch(annotated, sentenceEnds, 6, 6), semanticBoundaries,
            semanticBoundaryAt_);

  for (int p : semanticBoundaries) {
    if (p >= n) continue;
    if (!WordBreaker::detail::startsWithAny(plainRange(p, p + 8), connectiveOpeners())) continue;
    // The quantity ending reads at most the last 8 characters.
    if (WordBreaker::hasQuantityComplementEnding(plainRange(p - 8, p))) connectiveCuts.push_back(p);
  }

  if (!modelEnabled || n < 2) return;
  // The model's stretches end at sentence ends and long pauses.
  std::vector<int> stretchCuts;
  for (int k = 0; k + 1 < n; ++k) {
    if (sentenceEnd[k] || c[k + 1].st - c[k].et > options.pauseBreak) stretchCuts.push_back(k + 1);
  }
  // The feature rows are made window by window, never for the whole stream
  // at once; the running count of a row starts after the last sentence end.
  std::vector<int> ends;
  for (int k = 0; k < n; ++k) {
    if (sentenceEnd[k]) ends.push_back(k);
  }
  const auto row = [&](int i, std::vector<float>& into) {
    into.assign(BoundaryFeatureProtocol::dimension, 0.0f);
    if (i + 1 >= n || !wordEnd[i]) return;
    const auto end = std::lower_bound(ends.begin(), ends.end(), i);
    const int counter = i - (end == ends.begin() ? -1 : *std::prev(end));
    const auto v = BoundaryFeatureProtocol::vector(
        std::max(0.0, c[i + 1].st - c[i].et), std::max(0.0, c[i].et - c[i].st), c[i].confidence, counter,
        trailing[i].contains(u'，'), sentenceEnd[i], WordBreaker::detail::isOneOf(c[i].ch, kFunctionCharacters),
        WordBreaker::detail::startsWithAny(plainRange(i + 1, i + 9), discourseStarters()));
    into.assign(v.begin(), v.end());
  };
  modelWindows = windowed ? windows(n, stretchCuts, wordBoundaries, SegmenterBoundaryModel::kMaximumCharacters,
                                    kWindowContext)
                          : std::vector<Window>{Window{0, n, 0, n + 1}};
  probability.assign(static_cast<std::size_t>(n) + 1, std::nullopt);
  bool answered = false;
  std::vector<std::vector<float>> windowRows;
  for (const Window& w : modelWindows) {
    windowRows.resize(static_cast<std::size_t>(w.to - w.from));
    for (int i = w.from; i < w.to; ++i) row(i, windowRows[static_cast<std::size_t>(i - w.from)]);
    const auto answer = model.probabilities(plainRange(w.from, w.to), windowRows);
    if (!answer) continue;
    answered = true;
    threshold = answer->threshold;
    for (int p = 1; p <= w.to - w.from && p < static_cast<int>(answer->values.size()); ++p) {
      const int at = w.from + p;
      if (at >= w.keepFrom && at < w.keepTo) probability[static_cast<std::size_t>(at)] = answer->values[p];
    }
  }
  if (!answered) {
    probability.clear();
    threshold = 0;
  }
}

void Run::scanPauses() {
  const int n = size();
  int sentenceFrom = 0;
  for (int x = 1; x < n; ++x) {
    if (sentenceEnd[x - 1]) {
      sentenceFrom = x;
      continue;
    }
    const double gap = c[x].st - c[x - 1].et;
    // The sentence so far, never the one before it: what ended there does not decide this end.
    const QString before = plainRange(std::max(sentenceFrom, x - WordBreaker::kSentencePauseBefore), x);
    if (!WordBreaker::pauseEndsSentence(gap, before, plainRange(x, x + WordBreaker::kSentencePauseAfter),
                                        options.pauseBreak)) {
      continue;
    }
    sentenceEnd[x - 1] = true;
    sentenceStart[x] = true;
    sentenceFrom = x;
  }
}

void Run::prepareLegalBoundaryFacts() {
  const int n = size();
  const QStringView pairs = WordBreaker::detail::bracketPairCharacters();
  cutThrough_.assign(static_cast<std::size_t>(n) + 1, true);

  // A dictionary word or a letter run that spans a cut position crosses it:
  // the farthest word end from a start before the position, carried along.
  const WordDictionary& dict = WordBreaker::detail::dictionary();
  const auto* units = reinterpret_cast<const char16_t*>(plain.constData());
  const int total = static_cast<int>(plain.size());
  int reach = 0;  // farthest word end from a start before unit u
  int u = 0;
  for (int k = 1; k < n; ++k) {
    for (; u < plainAt[k]; ++u) {
      int farthest = u;
      std::uint32_t h = WordDictionary::kHashSeed;
      for (int e = u; e < total && e - u < dict.maxWordLength(); ++e) {
        h = WordDictionary::hashStep(h, units[e]);
        const WordDictionary::Slot* slot = dict.find(h, units + u, e - u + 1);
        if (slot == nullptr) break;
        if (slot->isWord()) farthest = e + 1;
      }
      reach = std::max(reach, farthest);
    }
    const bool word = reach > plainAt[k];
    const bool run = mayJoinRun(QStringView(plain).mid(plainAt[k - 1], plainAt[k] - plainAt[k - 1])) &&
                     mayJoinRun(QStringView(plain).mid(plainAt[k], plainAt[k + 1] - plainAt[k]));
    cutThrough_[k] = !word && !run;
  }

  // The left side of a cut is its sentence so far: what was said before
  // that sentence does not decide where it may break.
  sentenceEnds_.clear();
  leftHasLocative_.assign(static_cast<std::size_t>(n) + 1, false);
  leftHasNaXie_.assign(static_cast<std::size_t>(n) + 1, false);
  bracketsAfter_.clear();
  openingBefore_.clear();
  closingBefore_.clear();
  lastClosing_.fill(-1);
  std::array<int, 9> opening{};
  std::array<int, 9> closing{};
  for (int k = 0; k < n; ++k) {
    const QString& ch = c[k].ch;
    const bool opens = k == 0 || sentenceEnd[k - 1];
    if (sentenceEnd[k]) sentenceEnds_.push_back(k);
    leftHasLocative_[k + 1] = (!opens && leftHasLocative_[k]) || WordBreaker::detail::isOneOf(ch, kLocatives);
    leftHasNaXie_[k + 1] = (!opens && leftHasNaXie_[k]) || (!opens && c[k - 1].ch == u"那" && ch == u"些");
    bool marks = false;
    for (std::size_t p = 0; p < 9; ++p) {
      const int o = static_cast<int>(ch.count(pairs[2 * p]));
      const int e = static_cast<int>(ch.count(pairs[2 * p + 1]));
      opening[p] += o;
      closing[p] += e;
      if (e > 0) lastClosing_[p] = k;
      marks = marks || o > 0 || e > 0;
    }
    if (marks) {
      bracketsAfter_.push_back(k + 1);
      openingBefore_.push_back(opening);
      closingBefore_.push_back(closing);
    }
  }
  legalFactsReady_ = true;
}

int Run::sentenceFrom(int k) const {
  // The character after the last sentence end before character k - 1.
  const auto end = std::lower_bound(sentenceEnds_.begin(), sentenceEnds_.end(), k - 1);
  return end == sentenceEnds_.begin() ? 0 : *std::prev(end) + 1;
}

int Run::sentenceTo(int k) const {
  const auto end = std::lower_bound(sentenceEnds_.begin(), sentenceEnds_.end(), k);
  return end == sentenceEnds_.end() ? size() : *end + 1;
}

bool Run::isLegalBoundary(int k) {
  const int n = size();
  if (k <= 0 || k >= n) return true;
  if (!legalFactsReady_) prepareLegalBoundaryFacts();
  const int first = sentenceFrom(k);
  const int last = sentenceTo(k);
  int from = std::max(first, k - 8);
  while (from > first && !cutThrough_[from]) --from;
  // A number designation reads the numerals after the cut up to 号.
  int numerals = k;
  while (numerals < last && WordBreaker::detail::isNumeral(c[numerals].ch)) ++numerals;
  int to = std::min(last, std::max(k + 8, numerals + 1));
  while (to < last && !cutThrough_[to]) ++to;

  WordBreaker::detail::CutSurroundings s;
  s.left = plainRange(from, k);
  s.right = plainRange(k, to);
  // The stream holds no whitespace and no edge marks: the left side begins with its first character.
  s.leftBeginsWithZai = c[first].ch == u"在";
  s.leftHasLocative = leftHasLocative_[k];
  s.leftHasNaXie = leftHasNaXie_[k];
  s.rightEnumerationCommas = 0;  // 、 is punctuation after a character, never a stream character
  const auto counted = std::upper_bound(bracketsAfter_.begin(), bracketsAfter_.end(), k);
  if (counted != bracketsAfter_.begin()) {
    const auto at = static_cast<std::size_t>(std::prev(counted) - bracketsAfter_.begin());
    s.leftOpening = openingBefore_[at];
    s.leftClosing = closingBefore_[at];
  }
  for (std::size_t p = 0; p < 9; ++p) s.rightHasClosing[p] = k <= lastClosing_[p];
  return WordBreaker::detail::isLegalBoundary(s);
}

bool Run::keepsTogether(int k) const {
  if (k <= 0 || k >= size()) return false;
  return glued[static_cast<std::size_t>(k)] || kClosingMarks.contains(c[k].ch.front()) ||
         kOpeningMarks.contains(c[k - 1].ch.front());
}

bool Run::confirmsNonBoundary(int pos) const {
  if (!modelEnabled) return true;
  const std::vector<Window> ws = modelWindows.empty() ? std::vector<Window>{Window{0, size(), 0, size() + 1}}
                                                      : modelWindows;
  for (const Window& w : ws) {
    if (pos >= w.keepFrom && pos < w.keepTo) return model.confirmsNonBoundary(plainRange(w.from, w.to), pos - w.from);
  }
  return true;
}

double Run::cutScore(int pos, int start) const {
  // The cut score reads the characters around the cut and the line length.
  const int from = std::max(0, start);
  return model.cutScore(plainRange(from, std::min(size(), pos + 40)), pos - from, start - from);
}

}  // namespace detail

std::vector<SubtitleItem> segment(const std::vector<TimedWord>& words, const Options& options) {
  return segment(words, options, SegmenterBoundaryModel::standard());
}

std::vector<SubtitleItem> segment(const std::vector<TimedWord>& words, const Options& options,
                                  const SegmenterBoundaryModel& model) {
  detail::Run run(words, options, model);
  const int n = run.size();
  if (n == 0) return {};
  if (n == 1) return {SubtitleItem(run.c[0].ch, run.c[0].st, run.c[0].et)};
  // Pauses end sentences first: the semantic boundaries are asked sentence by sentence.
  run.scanPauses();
  run.collectCandidates();
  detail::runCutRules(run);
  if (run.lineStart < n) run.emit(n - 1);
  return detail::mergeLines(run.parts, options);
}

}  // namespace SpeechSegmenter
}  // namespace vorlane
