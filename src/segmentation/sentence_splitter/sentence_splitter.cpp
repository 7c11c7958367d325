/*
 * Turns a text into lines by cutting first and repairing afterwards. split() builds a Splitter for
 * the call, and run() cuts each sentence through firstCut(), which may call split() again on the
 * parts around an aside or a contrast word. The lines then go as Piece values through re-cutting
 * and joining passes in a fixed order, each pass working on the list the one before it returned.
 * Closing and opening marks are moved to their words at the end, when no pass measures the lines
 * any more.
 */
#include "segmentation/sentence_splitter/sentence_splitter.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/optimizer/windowed_lines.h"
#include "segmentation/word_breaker/word_breaker.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vorlane {
namespace SentenceSplitter {

using namespace WordBreaker::detail;

namespace {

constexpr QStringView kSentenceTerminators = u"。!?！？；）)\n";
constexpr QStringView kClosingMarks = u"”’」』）)】]》";
constexpr QStringView kOpeningMarks = u"“‘「『（(【[《";
constexpr QStringView kPackingMarks = u"，,：:";
constexpr QStringView kRecutMarks = u"，,、：:）)";
// Without the 、 of kRecutMarks: a line that grows too long may be cut there, but reaching a 、 does
// not end a line by itself.
constexpr QStringView kRecutEmitMarks = u"，,：:）)";
constexpr QStringView kShortLeadCommas = u"，,";
constexpr QStringView kSentenceFinalMarks = u"。！？!?；;";
constexpr QStringView kLineEndMarks = u"，,。！？!?；;：:";
constexpr QStringView kJoiningCharacters = u"和与及或";

// One line on its way through the passes. Each line of firstCut() gets its own origin and the
// pieces cut from it later keep that origin. The last two joins work only within an origin, so
// they mend later cuts but never undo one of firstCut(). joinParticles() does not compare origins
// and keeps the earlier one.
struct Piece {
  QString text;
  int origin = 0;
};

int measured(const QString& text) { return std::max(TextUtil::subtitleDisplayLength(text), TextUtil::cnLen(text)); }

bool endsWithOneOf(const QString& text, QStringView marks) { return isOneOf(lastCharacter(text), marks); }

QString withoutLastCharacter(const QString& text) { return text.left(text.size() - lastCharacter(text).size()); }

// Pieces that each end after a delimiter (with the closing marks right after it).
QStringList splitAfter(const QString& text, QStringView delimiters) {
  // A piece is closed only when the next character turns out not to be a closing mark: in “好。”他说
  // the 。 sets ending, the ” is still added, and 他 starts the second piece. Nothing is dropped, so
  // the pieces joined give the text back, which recutAtClauseMarks() relies on.
  QStringList pieces;
  QString current;
  bool ending = false;
  const QStringList chars = graphemeClusters(text);
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QString& c = chars[i];
    if (ending) {
      if (isOneOf(c, kClosingMarks)) {
        current += c;
        continue;
      }
      pieces.append(current);
      current.clear();
      ending = false;
    }
    current += c;
    // A mark inside a number (1,000 or 10:30) delimits nothing.
    if (isOneOf(c, delimiters) &&
        TextUtil::numberSymbolRole(i > 0 ? chars[i - 1] : QString(), c,
                                   i + 1 < chars.size() ? chars[i + 1] : QString()) == TextUtil::NumberSymbol::none) {
      ending = true;
    }
  }
  if (!current.isEmpty()) pieces.append(current);
  return pieces;
}

// 所以，… or 我说，… and one clause, up to 4 longer than hardMax.
bool isShortLeadLine(const QString& line, int hardMax) {
  // With hardMax 16 a line of up to 20 passes, provided the part before its first comma measures 2
  // or 3 and no text follows a second comma.
  const QStringList pieces = splitAfter(line, kShortLeadCommas);
  if (pieces.size() != 2) return false;
  const int lead = measured(trimmedOf(pieces.front(), kShortLeadCommas));
  if (lead < 2 || lead > 3) return false;
  return measured(trimmedOf(line, kSentenceFinalMarks)) <= hardMax + 4;
}

class Splitter {
 public:
  Splitter(int target, int hardMax, const std::shared_ptr<CancellationToken>& cancel)
      : target_(target), hardMax_(hardMax), cancel_(cancel) {}

  QStringList run(const QString& text) {
    std::vector<Piece> pieces;
    for (const QString& raw : splitAfter(text, kSentenceTerminators)) {
      CancellationToken::throwIfCancelled(cancel_);
      const QString sentence = trimmed(raw);
      if (sentence.isEmpty()) continue;
      const CharacterText chars(sentence);
      const QStringList lines =
          chars.count() <= kSentenceWindow
              ? firstCut(sentence)
              : SemanticBoundaryOptimizer::cutInWindows(
                    sentence, kSentenceWindow, kSentenceWindowMargin,
                    [&](int from, int to) { return firstCut(chars.mid(from, to)); }, cancel_);
      for (const QString& line : lines) pieces.push_back({line, nextOrigin_++});
    }
    if (pieces.empty()) return {};
    // The order matters. Clause marks are tried before the hard cut, so only what they leave too
    // long is cut by length. The hard cut can leave fragments, so the short joins come after it,
    // and they check hardMax themselves because nothing cuts again later. Tails go first: a
    // fragment joins the line before it if it can, and otherwise the line after it.
    pieces = recutAtClauseMarks(pieces);
    pieces = joinParticles(pieces);
    pieces = enforceHardMax(pieces);
    pieces = joinShortTails(pieces);
    pieces = joinShortHeads(pieces);
    return withMarksAtTheirWords(pieces);
  }

  // No line begins with a closing mark or ends with an opening one: such a
  // mark goes to the line of the words it encloses. A line that holds no
  // letter or digit is dropped, but its quotation marks join a neighbour.
  static QStringList withMarksAtTheirWords(const std::vector<Piece>& pieces) {
    QStringList lines;
    for (const Piece& p : pieces) lines.append(p.text);
    // Going forward lets a mark travel on: 他说“ | 你好 | ” becomes 他说 | “你好” and an empty line, which
    // is left out below. Moved marks are not measured against hardMax.
    for (qsizetype i = 0; i < lines.size(); ++i) {
      while (i > 0 && !lines[i].isEmpty() && kClosingMarks.contains(lines[i].front())) {
        lines[i - 1] += lines[i].front();
        lines[i] = trimmed(lines[i].mid(1));
      }
      while (i + 1 < lines.size() && !lines[i].isEmpty() && kOpeningMarks.contains(lines[i].back())) {
        lines[i + 1].prepend(lines[i].back());
        lines[i] = trimmed(lines[i].chopped(1));
      }
    }
    QStringList out;
    QString pending;  // marks of dropped lines before the next kept line
    for (const QString& line : lines) {
      if (TextUtil::containsSubtitleContent(line)) {
        out.append(pending + line);
        pending.clear();
        continue;
      }
      QString marks;
      for (QChar c : line) {
        if (kClosingMarks.contains(c) || kOpeningMarks.contains(c)) marks += c;
      }
      if (marks.isEmpty()) continue;
      if (!out.isEmpty() && !kOpeningMarks.contains(marks.front())) {
        out.back() += marks;
      } else {
        pending += marks;
      }
    }
    // With no next line the waiting marks go to the last kept line; with no kept line at all they
    // are dropped and the result is empty.
    if (!pending.isEmpty() && !out.isEmpty()) out.back() += pending;
    return out;
  }

 private:
  QStringList firstCut(const QString& s) {
    const CharacterText chars(s);
    // Only the first aside is handled here; later ones are left to split() on the right part. Both
    // parts are shorter than s, so the recursion ends, and an aside at the very start leaves an
    // empty left part that gives no lines.
    const auto asides = WordBreaker::evaluativeAsideRanges(s);
    if (!asides.empty()) {
      const auto [l, u] = asides.front();
      QStringList out = split(chars.left(l), target_, hardMax_, cancel_);
      out.append(chars.mid(l, u));
      out += split(chars.right(u), target_, hardMax_, cancel_);
      return out;
    }
    for (const char16_t* marker : {u"但", u"但是", u"然而", u"不过"}) {
      const QString m = QString::fromUtf16(marker);
      qsizetype at = s.indexOf(m);
      if (at < 0) continue;
      // An opening quotation mark before the marker opens the second part with it.
      while (at > 0 && kOpeningMarks.contains(s.at(at - 1))) --at;
      // The first marker the sentence contains decides; a failed test falls through to packing.
      if (measured(s.left(at)) >= 6 && measured(s.mid(at + m.size())) >= 4) {
        // The second part begins with the marker or its quotation marks, so in the nested call
        // nothing stands before the marker and the same place is not cut again.
        QStringList out = split(s.left(at), target_, hardMax_, cancel_);
        out += split(s.mid(at), target_, hardMax_, cancel_);
        return out;
      }
      break;
    }
    QStringList out;
    for (const QString& line : pack(s)) {
      if (endsWithOneOf(line, kPackingMarks) && measured(withoutLastCharacter(line)) <= hardMax_) {
        out.append(line);
      } else if (isShortLeadLine(line, hardMax_)) {
        out.append(line);
      } else {
        out += SemanticBoundaryOptimizer::split(line, target_, hardMax_, {}, nullptr, cancel_);
      }
    }
    return out;
  }

  QStringList pack(const QString& s) const {
    QStringList packed;
    QString current;
    for (const QString& clause : splitAfter(s, kPackingMarks)) {
      if (trimmed(clause).isEmpty()) continue;
      if (current.isEmpty()) {
        current = clause;
        continue;
      }
      // A natural break keeps two clauses apart even where they would fit one line together. It
      // needs at least 5 before the mark, and neither side may depend on the other.
      bool natural = false;
      if (endsWithOneOf(current, kPackingMarks)) {
        const QString body = withoutLastCharacter(current);
        // A clause of one or two characters (“快走！”) is no line of its own where it fits.
        natural = measured(body) >= 5 && !WordBreaker::hasIncompleteEnding(body) &&
                  !WordBreaker::hasDependentBeginning(clause) && !hasCharacterPrefix(clause, QStringLiteral("、")) &&
                  !WordBreaker::isOrphanLine(clause);
      }
      if (!natural && measured(current + clause) <= hardMax_) {
        current += clause;
      } else if (measured(trimmedOf(current, kPackingMarks)) < 4) {
        // Too short to stand alone, so it takes the clause even past hardMax: 3 and 15 make a line
        // of 18 where hardMax is 16. firstCut() then accepts it as a short lead or hands it to the
        // optimizer.
        current += clause;
      } else {
        packed.append(current);
        current = clause;
      }
    }
    if (!trimmed(current).isEmpty()) packed.append(current);
    return packed;
  }

  std::vector<Piece> recutAtClauseMarks(const std::vector<Piece>& pieces) const {
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
      // Lines up to target stay whole whatever marks they hold; a line between target and hardMax
      // is still cut at its commas.
      if (measured(p.text) <= target_ || isShortLeadLine(p.text, hardMax_)) {
        out.push_back(p);
        continue;
      }
      QString current;
      const auto emit = [&] {
        out.push_back({trimmed(current), p.origin});
        current.clear();
      };
      QString rest = p.text;
      for (const QString& clause : splitAfter(p.text, kRecutMarks)) {
        // Comes before the empty test so that rest always starts right after the clause just read;
        // the list tests below use it to see how the list goes on.
        rest.remove(0, clause.size());
        if (trimmed(clause).isEmpty()) continue;
        // A list that fits a line is not cut at its 、.
        if (!current.isEmpty() && measured(current + clause) > hardMax_ && measured(current) >= 5 &&
            !WordBreaker::cutsEnumeration(current, clause + rest, hardMax_)) {
          emit();
          current = clause;
        } else {
          current += clause;
        }
        if (measured(current) >= 6 && endsWithOneOf(current, kRecutEmitMarks) &&
            !WordBreaker::cutsEnumeration(current, rest, hardMax_)) {
          emit();
        }
      }
      if (!trimmed(current).isEmpty()) emit();
    }
    return out;
  }

  std::vector<Piece> joinParticles(const std::vector<Piece>& pieces) const {
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
      if (!out.empty() && isOneOf(firstCharacter(p.text), kJoiningCharacters) &&
          measured(out.back().text + p.text) <= hardMax_) {
        out.back().text += p.text;
      } else {
        out.push_back(p);
      }
    }
    return out;
  }

  std::vector<Piece> enforceHardMax(const std::vector<Piece>& pieces) const {
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
      // One mark at the end is not counted: words that measure 16 and a 。 after them pass a
      // hardMax of 16.
      const QString core = endsWithOneOf(p.text, kLineEndMarks) ? withoutLastCharacter(p.text) : p.text;
      if (measured(core) <= hardMax_ || isShortLeadLine(p.text, hardMax_)) {
        out.push_back(p);
        continue;
      }
      QStringList cut;
      if (!p.text.contains(u'、') || !enumerationCut(p.text, cut)) cut = hardCut(p.text);
      for (const QString& line : cut) out.push_back({trimmed(line), p.origin});
    }
    return out;
  }

  // Cuts at an 、 once the run reaches target (that 、 dropped); false when
  // the scan found no place, so the hard cut decides.
  bool enumerationCut(const QString& text, QStringList& out) const {
    const CharacterText chars(text);
    const int n = chars.count();
    // s is where the open run starts and q the last 、 passed since then, 0 for none. Take target
    // 8, one unit per character and 、 at 5 and 10: the first sets q to 5. With hardMax 12 the run
    // of 10 is cut off and s becomes 11; with hardMax 9 the scan stops and the text is cut at 5
    // instead.
    int s = 0;
    int q = 0;
    for (int i = 0; i < n; ++i) {
      if (chars.at(i) != u"、" || WordBreaker::cutsEnumeration(chars.left(i + 1), chars.right(i + 1), hardMax_)) continue;
      const QString run = chars.mid(s, i);
      if (measured(run) > hardMax_) break;
      if (measured(run) >= target_) {
        out.append(run);
        s = i + 1;
        q = 0;
      } else {
        q = i;
      }
    }
    if (s == 0 && q > 0) {
      out.append(chars.left(q));
      if (q + 1 < n) out.append(chars.right(q + 1));
      return true;
    }
    if (s > 0) {
      if (s < n) out.append(chars.right(s));
      return true;
    }
    return false;
  }

  QStringList hardCut(const QString& text) const {
    const CharacterText chars(text);
    const int n = chars.count();
    const WordBreaker::BoundarySet cuts = WordBreaker::boundaries(text);
    const int length = measured(text);
    // Rounded up: 25 with hardMax 12 gives (25 + 11) / 12 = 3 parts of about 8.3, so the lines
    // come out even instead of as 12, 12 and 1.
    const int parts = std::max(1, (length + hardMax_ - 1) / hardMax_);
    const double average = static_cast<double>(length) / parts;
    // Display width and CJK count of characters [0, k).
    std::vector<double> width(static_cast<std::size_t>(n + 1), 0.0);
    std::vector<int> cjk(static_cast<std::size_t>(n + 1), 0);
    for (int i = 0; i < n; ++i) {
      const QString c = chars.at(i).toString();
      width[i + 1] = width[i] + TextUtil::subtitleDisplayWidth(c);
      cjk[i + 1] = cjk[i] + TextUtil::cnLen(c);
    }
    const auto raw = [&](int from, int to) {
      return std::max(width[to] - width[from], static_cast<double>(cjk[to] - cjk[from]));
    };
    QStringList out;
    for (int s = 0; s < n;) {
      int e = s;
      while (e < n && raw(s, e + 1) <= average) ++e;
      // At least one character is taken even if it is wider than the average, or the loop would
      // stand still. Where e reaches n, the rest is the last line and needs no search.
      e = std::clamp(e, s + 1, n);
      int cut = e;
      if (e < n) {
        // The nearest cut that passes every test; where none does, the
        // nearest that keeps words, compounds and lists whole, then words
        // alone; a line with no word boundary that fits is cut at the least
        // bad place inside its word.
        std::optional<int> found;
        // Both sides are searched up to a distance of 6 with one test before a weaker one is
        // tried, so a good cut 6 away beats a poor one at e. At equal distance the earlier place
        // wins.
        for (const HardCutTest test : {HardCutTest::all, HardCutTest::wholeUnits, HardCutTest::legalWord}) {
          for (int d = 0; d <= 6 && !found; ++d) {
            for (const int c : {e - d, e + d}) {
              // c may lie before s or past n. The clamp keeps raw() inside its arrays, since raw()
              // runs before acceptsHardCut() can refuse c.
              if (acceptsHardCut(chars, text, cuts, s, c, raw(s, std::clamp(c, s, n)), test)) {
                found = c;
                break;
              }
            }
          }
          if (found) break;
        }
        if (!found) {
          int fit = s + 1;
          while (fit < n && raw(s, fit + 1) <= hardMax_) ++fit;
          found = WordBreaker::leastBadCut(text, s, std::min(fit, n - 1), cuts);
        }
        cut = *found;
      }
      out.append(trimmed(chars.mid(s, cut)));
      s = cut;
    }
    return out;
  }

  // From strictest to weakest: each accepts whatever the one before it accepts, and hardMax holds
  // for all three.
  enum class HardCutTest { all, wholeUnits, legalWord };

  bool acceptsHardCut(const CharacterText& chars, const QString& text, const WordBreaker::BoundarySet& cuts, int s,
                      int c, double leftWidth, HardCutTest test) const {
    const int n = chars.count();
    if (c <= s || c >= n || cuts.count(c) == 0) return false;
    if (!WordBreaker::isLegalBoundary(text, c)) return false;
    if (leftWidth > hardMax_) return false;
    if (test == HardCutTest::legalWord) return true;
    const QString left = chars.mid(s, c);
    const QString right = chars.right(c);
    // The list test gets the text from its very start and not only this line, since a list may
    // have begun in a line already cut off.
    if (WordBreaker::splitsTightUnit(left, right) || WordBreaker::cutsEnumeration(chars.left(c), right, hardMax_))
      return false;
    if (test == HardCutTest::wholeUnits) return true;
    return !WordBreaker::hasIncompleteEnding(left) && !WordBreaker::hasDependentBeginning(right) &&
           !WordBreaker::startsWithDependentNominalHead(right) &&
           !WordBreaker::separatesVerbFromDemonstrativeObject(left, right) &&
           !WordBreaker::separatesPredicateFromObject(left, right);
  }

  std::vector<Piece> joinShortTails(const std::vector<Piece>& pieces) const {
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
      if (!out.empty()) {
        Piece& previous = out.back();
        // A comma or colon at the end of the previous line marks a wanted break, which is not
        // undone. previous grows in place, so short tails can join one after another: 6, 3 and 3
        // become 12 where hardMax is 12.
        const bool open = previous.text.isEmpty() || !endsWithOneOf(previous.text, kPackingMarks);
        if (previous.origin == p.origin && open && measured(p.text) <= 5 &&
            measured(previous.text + p.text) <= hardMax_) {
          previous.text += p.text;
          continue;
        }
      }
      out.push_back(p);
    }
    return out;
  }

  std::vector<Piece> joinShortHeads(const std::vector<Piece>& pieces) const {
    std::vector<Piece> out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      if (measured(p.text) <= 5 && i + 1 < pieces.size()) {
        const Piece& next = pieces[i + 1];
        const bool open = p.text.isEmpty() || !endsWithOneOf(p.text, kPackingMarks);
        if (next.origin == p.origin && open && measured(p.text + next.text) <= hardMax_) {
          out.push_back({p.text + next.text, p.origin});
          ++i;
          continue;
        }
      }
      out.push_back(p);
    }
    return out;
  }

  const int target_;
  const int hardMax_;
  // A reference to the caller's pointer, so a Splitter must not outlive the call that made it.
  const std::shared_ptr<CancellationToken>& cancel_;
  int nextOrigin_ = 0;
};

}  // namespace

QStringList split(const QString& text, int target, int hardMax, const std::shared_ptr<CancellationToken>& cancel) {
  // hardCut() divides by hardMax, so it has to be at least 1.
  return Splitter(target, std::max(hardMax, 1), cancel).run(text);
}

}  // namespace SentenceSplitter
}  // namespace vorlane
