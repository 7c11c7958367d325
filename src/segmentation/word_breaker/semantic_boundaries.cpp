#include "segmentation/word_breaker/semantic_boundaries.h"

#include "core/word_breaker_quantity.h"
#include "platform/language/lexical_tagger.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/legal_boundary.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/semantic_cut_predicates.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vorlane {
namespace WordBreaker {

using namespace detail;

namespace {

constexpr int kLongestRuledText = 2400;
constexpr QStringView kFillers = u"呃嗯啊";
constexpr QStringView kGapPunctuation = u"，,。！？!?；;：:、";

const QStringList& discourseMarkers() {
  static const QStringList list = wordList(u"通常 首先 其次 现在 接下来 能做的事情");
  return list;
}

const QStringList& nounJoiningConjunctions() {
  static const QStringList list = wordList(u"和 与 及 或 以及 还有");
  return list;
}

const QStringList& repeatingAdverbs() {
  static const QStringList list = wordList(u"很 也 又 还 却 再 仍 更 依然 仍然");
  return list;
}

const QStringList& pluralDemonstratives() {
  static const QStringList list = wordList(u"那些 这些 这一类 那一类 这类 那类");
  return list;
}

const QStringList& clauseOpeners() {
  static const QStringList list = wordList(
      u"在四处 在到处 在这个过程中 在此过程中 与此同时 而此时 但此时 但最后 最后 从那以后 在那之后 但是 然而 不过 可是 因此 "
      u"所以 于是 随后 后来 然后 最终 同时 为了 只为 如果 虽然 即使 直到 因为 这样 而且 今天 明天 昨天 早上 上午 中午 下午 "
      u"晚上 这次 接下来 第二天 当天 其实 原来 结果 另外 反而 甚至 尤其 毕竟 比如 例如 这样的话 这么一来 可惜 没想到 没过多久 "
      u"此后 当时 通常 首先 其次 最后 现在 接下来 能做的事情 那时 这时 接着 紧接着 谁知 只不过 另一方面 连 请");
  return list;
}

const QStringList& timeWords() {
  static const QStringList list = wordList(u"今天 明天 昨天 早上 上午 中午 下午 晚上 这次 接下来 第二天 当天");
  return list;
}

enum class Turn { contrast, result, sequence };

struct TurnWord {
  QString word;
  Turn kind;
};

const std::vector<TurnWord>& turnWords() {
  static const std::vector<TurnWord> list = [] {
    std::vector<TurnWord> out;
    for (const QString& w : wordList(u"却 但是 然而 不过 可是")) out.push_back({w, Turn::contrast});
    for (const QString& w : wordList(u"因此 所以 于是 然后 随后 并且 同时 反而 结果 最后")) out.push_back({w, Turn::sequence});
    out.push_back({QStringLiteral("就"), Turn::result});
    return out;
  }();
  return list;
}

const QStringList& conditionMarkers() {
  static const QStringList list = wordList(u"如果 只要 一旦 除非 的话 时候");
  return list;
}

const QStringList& jiuCompounds() {
  static const QStringList list = wordList(u"就是 就要 就能 就会");
  return list;
}

const QStringList& presentationalPhrases() {
  static const QStringList list = wordList(u"一位 一名 一个 一群 有位 有个");
  return list;
}

const QStringList& kindWords() {
  static const QStringList list = wordList(u"这种 这类 那种 那类");
  return list;
}

const QStringList& havingVerbs() {
  static const QStringList list = wordList(u"有 没有 没 是 不是 要 需要");
  return list;
}

const QStringList& dependentHeads() {
  static const QStringList list = wordList(u"人员 队 货币 收入 孩子");
  return list;
}

bool isNominal(LexicalClass tag) { return tag == LexicalClass::noun || tag == LexicalClass::pronoun; }

// One call's view of the text: its characters, and the tests of the left and
// right parts at an offset, each computed once per offset.
class Parts {
 public:
  explicit Parts(const QString& text)
      : chars_(text),
        leftOpen_(static_cast<std::size_t>(chars_.count()) + 1),
        leftComplete_(static_cast<std::size_t>(chars_.count()) + 1),
        rightComplete_(static_cast<std::size_t>(chars_.count()) + 1) {}

  int count() const { return chars_.count(); }
  const CharacterText& chars() const { return chars_; }
  QString left(int p) const { return chars_.left(p); }
  QString right(int p) const { return chars_.right(p); }
  // The text from offset p on, without a copy.
  QStringView rightView(int p) const { return QStringView(chars_.text()).mid(chars_.utf16(p)); }
  // The right part at p begins with the word (whole characters).
  bool rightBeginsWith(int p, const QString& word) const {
    const int at = chars_.utf16(p);
    return rightView(p).startsWith(word) && isCharacterBoundary(chars_.text(), at + static_cast<int>(word.size()));
  }
  bool rightBeginsWithAny(int p, const QStringList& words) const {
    return std::any_of(words.begin(), words.end(), [&](const QString& w) { return rightBeginsWith(p, w); });
  }

  bool leftOpen(int p) {
    auto& v = leftOpen_[static_cast<std::size_t>(p)];
    if (!v) v = hasIncompleteEnding(left(p));
    return *v;
  }
  double leftCompleteness(int p) {
    auto& v = leftComplete_[static_cast<std::size_t>(p)];
    if (!v) v = completeness(0, p);
    return *v;
  }
  double rightCompleteness(int p) {
    auto& v = rightComplete_[static_cast<std::size_t>(p)];
    if (!v) v = completeness(p, count());
    return *v;
  }

  // Character offsets of the non-overlapping occurrences of a word.
  std::vector<int> occurrences(const QString& word) const {
    std::vector<int> out;
    const QString& text = chars_.text();
    for (qsizetype from = 0;;) {
      const qsizetype at = text.indexOf(word, from);
      if (at < 0) break;
      out.push_back(chars_.characterAt(static_cast<int>(at)));
      from = at + word.size();
    }
    return out;
  }

 private:
  // clauseCompleteness of characters [from, to). Every left and right part
  // is a substring of the one text, so their words come from one lattice
  // instead of tagging each part anew.
  double completeness(int from, int to) {
    const QString part = chars_.mid(from, to);
    if (!substrings_) substrings_ = std::make_unique<LexicalTagger::Substrings>(lexicalTagger(), chars_.text());
    if (!substrings_->available()) return clauseCompleteness(part);
    // One unit per character from here on, so offsets in units and characters agree.
    const QString text = trimmed(part);
    if (text.size() < 2) return -8.0;
    const int at = from + static_cast<int>(part.indexOf(text));
    detail::ClauseWords words;
    const auto& tags = substrings_->lexicalClasses(at, at + static_cast<int>(text.size()));
    for (const auto& w : tags) {
      words.predicate = words.predicate || w.tag == LexicalClass::verb || w.tag == LexicalClass::adjective;
      words.nominal = words.nominal || isNominal(w.tag);
    }
    if (!tags.empty()) {
      words.any = true;
      words.lastTag = tags.back().tag;
      words.lastWord = QStringView(text).mid(tags.back().start - at, tags.back().length);
    }
    const detail::LastWordOf lastWordOf = [&](qsizetype f, qsizetype t) -> std::optional<detail::LastWord> {
      const auto& inner = substrings_->lexicalClasses(at + static_cast<int>(f), at + static_cast<int>(t));
      if (inner.empty()) return std::nullopt;
      return detail::LastWord{inner.back().tag, text.mid(inner.back().start - at, inner.back().length)};
    };
    return detail::clauseCompletenessOfTrimmed(text, words, &lastWordOf);
  }

  CharacterText chars_;
  std::unique_ptr<LexicalTagger::Substrings> substrings_;
  std::vector<std::optional<bool>> leftOpen_;
  std::vector<std::optional<double>> leftComplete_;
  std::vector<std::optional<double>> rightComplete_;
};

}  // namespace

BoundarySet semanticBoundaries(const QString& text, int minLeading, int minTrailing) {
  Parts parts(text);
  const int n = parts.count();
  if (n < minLeading + minTrailing) return {};
  const BoundarySet words = boundaries(text);
  const auto within = [&](int p) { return minLeading <= p && n - p >= minTrailing; };
  const auto isWordBoundary = [&](int p) { return words.count(p) != 0; };
  if (n > kLongestRuledText) {
    BoundarySet out;
    for (int b : words) {
      if (within(b)) out.insert(b);
    }
    return out;
  }

  BoundarySet result;
  BoundarySet subjects;

  // 1. Discourse markers.
  for (const QString& marker : discourseMarkers()) {
    for (int p : parts.occurrences(marker)) {
      if (within(p) && !parts.leftOpen(p)) result.insert(p);
    }
  }

  // 2. Conjunctions that open a clause.
  const std::vector<LexicalTagger::LexicalToken> tokens = lexicalTokens(text);
  for (const auto& t : tokens) {
    if (t.tag != LexicalClass::conjunction) continue;
    const int p = t.token.start;
    if (p >= 2 && n - p >= minTrailing && isWordBoundary(p) && !nounJoiningConjunctions().contains(t.token.text) &&
        parts.leftCompleteness(p) >= 5.0 && parts.rightCompleteness(p) >= 3.0) {
      result.insert(p);
    }
  }

  // 3. A repeating adverb before a verb.
  for (std::size_t i = 0; tokens.size() >= 2 && i + 1 < tokens.size(); ++i) {
    const auto& a = tokens[i];
    const auto& b = tokens[i + 1];
    if (a.tag != LexicalClass::adverb || !repeatingAdverbs().contains(a.token.text) || b.tag != LexicalClass::verb)
      continue;
    // Adverbs right before it go with it (至少 | 还需要 would strand 至少).
    std::size_t from = i;
    while (from > 0 && tokens[from - 1].tag == LexicalClass::adverb &&
           tokens[from - 1].token.end() == tokens[from].token.start) {
      --from;
    }
    const int p = tokens[from].token.start;
    if (within(p) && isWordBoundary(p) && !parts.leftOpen(p) && parts.leftCompleteness(p) >= 2.0 &&
        parts.rightCompleteness(p) >= 2.0) {
      result.insert(p);
      subjects.insert(p);
    }
  }

  // 4. Adverb, adjective, 的 or 地, and a noun or pronoun.
  for (std::size_t i = 0; tokens.size() >= 5 && i + 3 < tokens.size(); ++i) {
    const auto& t0 = tokens[i];
    const auto& t1 = tokens[i + 1];
    const auto& t2 = tokens[i + 2];
    const auto& t3 = tokens[i + 3];
    if (t0.tag != LexicalClass::adverb || t1.tag != LexicalClass::adjective || t2.tag != LexicalClass::particle ||
        (t2.token.text != u"的" && t2.token.text != u"地") || !isNominal(t3.tag)) {
      continue;
    }
    const int p0 = t0.token.start;
    const int p1 = t2.token.end();
    if (p0 >= minLeading && p0 < p1 && n - p1 >= minTrailing && isWordBoundary(p0) && isWordBoundary(p1) &&
        !parts.leftOpen(p0) && parts.leftCompleteness(p0) >= 3.0 && parts.rightCompleteness(p1) >= 3.0) {
      result.insert(p0);
      result.insert(p1);
    }
  }

  // 5. Names.
  std::set<int> personalNames;
  for (const auto& t : nameTokens(text)) {
    if (t.tag == NameType::personalName) personalNames.insert(t.token.start);
    if (t.tag != NameType::personalName && t.tag != NameType::organizationName) continue;
    const int p = t.token.start;
    if (p == 0) continue;
    if (within(p) && isWordBoundary(p) && !parts.leftOpen(p) && !endsWithNameIntroducer(parts.left(p))) {
      result.insert(p);
    }
  }

  // 6. After a plural demonstrative before a long modifier (a cut the
  // legal-break test would refuse after 这些, and the one place it may fall).
  BoundarySet afterDemonstrative;
  for (const QString& word : pluralDemonstratives()) {
    const int length = characterCount(word);
    for (int start : parts.occurrences(word)) {
      const int p = start + length;
      if (p < minLeading || n - p < minTrailing + 3) continue;
      const QString rest = parts.right(p);
      if (!rest.contains(u'的')) continue;
      if (rest.contains(u'、')) {
        result.insert(p);
        afterDemonstrative.insert(p);
        continue;
      }
      const auto restTags = tagList(rest);
      if (std::count(restTags.begin(), restTags.end(), LexicalClass::adjective) >= 2) {
        result.insert(p);
        afterDemonstrative.insert(p);
      }
    }
  }

  for (int p = std::max(minLeading, 1); n - p >= minTrailing; ++p) {
    const QStringView firstRight = parts.chars().at(p < n ? p : n - 1);
    const bool fillerFirst = p < n && isOneOf(firstRight, kFillers);

    // 7. A filler before an opener, after a quantity.
    if (fillerFirst && parts.rightBeginsWithAny(p + 1, clauseOpeners()) &&
        hasQuantityComplementEnding(parts.left(p))) {
      result.insert(p);
    }

    // 8. Openers at word boundaries.
    if (isWordBoundary(p)) {
      const int stripped = fillerFirst ? p + 1 : p;
      if (parts.rightBeginsWithAny(p, timeWords())) {
        result.insert(p);
      } else {
        const bool opener = parts.rightBeginsWithAny(stripped, clauseOpeners());
        if (opener && hasQuantityComplementEnding(parts.left(p))) {
          result.insert(p);
        } else if (opener || parts.rightBeginsWith(p, QStringLiteral("在"))) {
          if (!parts.leftOpen(p) && parts.leftCompleteness(p) >= 5.0 &&
              (opener || parts.chars().mid(p, p + 14).contains(u"过程中"))) {
            result.insert(p);
          }
        }
      }
    }

    // 9. Turn words.
    if (p < n) {
      const TurnWord* turn = nullptr;
      for (const TurnWord& t : turnWords()) {
        if (parts.rightBeginsWith(p, t.word)) {
          turn = &t;
          break;
        }
      }
      if (turn != nullptr && !isOneOf(parts.chars().at(p - 1), nonEndingCharacterSet())) {
        switch (turn->kind) {
          case Turn::result:
            if (!parts.rightBeginsWithAny(p, jiuCompounds()) && containsAny(parts.left(p), conditionMarkers()) &&
                !parts.leftOpen(p) && parts.rightCompleteness(p) >= 2.0 && parts.leftCompleteness(p) >= 3.0) {
              result.insert(p);
            }
            break;
          case Turn::contrast:
            if (n - p > 3) result.insert(p);
            break;
          case Turn::sequence:
            if (parts.leftCompleteness(p) >= 3.0 && parts.rightCompleteness(p) >= 2.0) result.insert(p);
            break;
        }
      }
    }
  }

  // 10. Presentational phrases.
  for (const QString& phrase : presentationalPhrases()) {
    for (int p : parts.occurrences(phrase)) {
      if (within(p) && !parts.leftOpen(p) && parts.leftCompleteness(p) >= 2.0 && parts.rightCompleteness(p) >= 2.0)
        result.insert(p);
    }
  }

  // 11. Kind words.
  for (const QString& word : kindWords()) {
    for (int p : parts.occurrences(word)) {
      if (within(p) && isWordBoundary(p) && !parts.leftOpen(p) && parts.leftCompleteness(p) >= 5.0 &&
          parts.rightCompleteness(p) >= 3.0) {
        result.insert(p);
      }
    }
  }

  // 12. A nominal subject before a place or direction.
  for (const auto& t : tokens) {
    const int p = t.token.start;
    if (!within(p) || !isNominal(t.tag) || !isWordBoundary(p)) continue;
    // The place or direction of its own clause: what follows the sentence
    // does not make a subject of it.
    QStringView rest = parts.rightView(p);
    for (qsizetype k = 0; k < rest.size(); ++k) {
      if (clausePunctuationSet().contains(rest[k])) {
        rest = rest.left(k);
        break;
      }
    }
    if (!rest.contains(u'在') && !rest.contains(u'从') && !rest.contains(u'向')) continue;
    if (parts.leftCompleteness(p) >= 3.0 && parts.rightCompleteness(p) >= 3.0) {
      result.insert(p);
      subjects.insert(p);
    }
  }

  // 13. A subject before its predicate.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const auto& a = tokens[i];
    const auto& b = tokens[i + 1];
    const int p = a.token.start;
    if (p < minLeading || n - p < 4 || !isNominal(a.tag)) continue;
    if (b.tag != LexicalClass::verb && b.tag != LexicalClass::adjective) continue;
    // A noun right after a verb of having or being is its object, not a new subject (没有 | 时间说完).
    if (a.tag == LexicalClass::noun && i > 0 && tokens[i - 1].token.end() == p &&
        containsWord(havingVerbs(), tokens[i - 1].token.text)) {
      continue;
    }
    if (b.token.start - a.token.end() > 1) continue;
    bool gap = false;
    for (int k = a.token.end(); k < b.token.start; ++k) gap = gap || isOneOf(parts.chars().at(k), kGapPunctuation);
    if (gap) continue;
    if (!parts.leftOpen(p) && parts.leftCompleteness(p) >= 4.0 && parts.rightCompleteness(p) >= 3.0) {
      result.insert(p);
      subjects.insert(p);
    }
  }

  // The legal-break test on the characters near b: what it reads of a cut
  // lies within a few characters of it, and the whole text would cost a
  // tagging of both sides at every boundary.
  const auto legalNear = [&](int b) {
    constexpr int kNear = 10;
    const int from = std::max(0, b - kNear);
    return isLegalBoundary(parts.chars().mid(from, std::min(n, b + kNear)), b - from);
  };

  // Final filter: no cut between a verb or noun and the noun after it.
  for (auto it = result.begin(); it != result.end();) {
    const int b = *it;
    // No rule may cut a tight unit (a word, a compound, a verb and its
    // complement), nor where no line may break (2025 | 年).
    bool drop = splitsTightUnit(tokens, b, [&](int at) { return personalNames.count(at) != 0; }) ||
                (afterDemonstrative.count(b) == 0 && !legalNear(b));
    if (!drop && subjects.count(b) == 0) {
      const LexicalTagger::LexicalToken* prev = nullptr;
      const LexicalTagger::LexicalToken* next = nullptr;
      for (const auto& t : tokens) {
        if (t.token.end() == b) prev = &t;
        if (t.token.start == b && next == nullptr) next = &t;
      }
      if (prev != nullptr && next != nullptr) {
        const bool opener = startsWithAny(next->token.text, clauseOpeners());
        if (!opener && dependentHeads().contains(next->token.text)) drop = true;
        if (!opener && (prev->tag == LexicalClass::verb || prev->tag == LexicalClass::noun) &&
            next->tag == LexicalClass::noun) {
          drop = true;
        }
      }
    }
    it = drop ? result.erase(it) : std::next(it);
  }
  return result;
}

BoundarySet semanticBoundariesByStretch(const QString& text, const std::vector<int>& stretchEnds, int minLeading,
                                        int minTrailing, const SemanticRules& rules) {
  constexpr int kWindow = 400;        // characters of a long stretch asked at once
  constexpr int kWindowContext = 40;  // characters either side of a window cut inside a stretch
  const CharacterText chars(text);
  const int n = chars.count();
  std::vector<int> ends;
  for (int e : stretchEnds) {
    if (e > 0 && e < n) ends.push_back(e);
  }
  ends.push_back(n);
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  // Stretches longer than a window are cut near a word boundary; such a cut
  // is no sentence end, so its windows overlap by a little context only.
  struct Cut {
    int at;
    bool sentenceEnd;
  };
  std::vector<Cut> cuts;
  std::optional<BoundarySet> words;
  for (int s = 0, k = 0; k < static_cast<int>(ends.size()); ++k) {
    while (ends[k] - s > kWindow) {
      if (!words) words = boundaries(text);
      s = nearest(*words, s + kWindow, kWindow / 4, s, s + kWindow + 1, s + kWindow);
      cuts.push_back({s, false});
    }
    cuts.push_back({ends[k], true});
    s = ends[k];
  }
  BoundarySet out;
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    const int from = k == 0 ? 0 : cuts[k - 1].at;
    const int to = cuts[k].at;
    const int left = k > 0 && !cuts[k - 1].sentenceEnd ? std::max(0, from - kWindowContext) : from;
    // A sentence reads nothing after its end; a window cut inside one reads a little on.
    const int right = k + 1 < cuts.size() && !cuts[k].sentenceEnd ? std::min(cuts[k + 1].at, to + kWindowContext) : to;
    for (int b : rules(chars.mid(left, right), minLeading, minTrailing)) {
      // The windows ascend, and so do their boundaries: each goes in at the end.
      if (left + b >= from && left + b <= to) out.insert(out.end(), left + b);
    }
  }
  return out;
}

}  // namespace WordBreaker
}  // namespace vorlane
