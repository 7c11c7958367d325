/*
 * Finds which line boundaries fall on sentence ends of the script by counting letters and digits
 * up to each place. Script and lines are first cleaned or simplified and reduced to scalars, so
 * punctuation and spacing can't upset the counts. If the lines spell the script exactly, running
 * totals answer directly; otherwise each pair of neighbouring lines is searched for in the script.
 */
#include "segmentation/resegmenter/script_sentence_ends.h"

#include "core/script_reader.h"
#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QHash>

namespace vorlane::ReviewedSubtitleResegmenter {

namespace {

// A cluster longer than one UTF-16 unit is never an end, whatever it contains.
bool isSentenceEnd(const QString& character) {
  return character.size() == 1 && QStringView(u"。！？!?；;）)\n").contains(character.front());
}

// The Traditional-to-Simplified form; the text itself when the transform gives nothing.
QString simplifiedOrSame(const QString& text) {
  const QString simplified = TextUtil::toSimplified(text);
  return simplified.isEmpty() ? text : simplified;
}

QString scalarString(const std::vector<char32_t>& scalars) {
  QString out;
  out.reserve(static_cast<qsizetype>(scalars.size()));
  for (char32_t s : scalars) appendScalar(out, s);
  return out;
}

}  // namespace

std::set<int> scriptSentenceEndIndices(const std::vector<SubtitleItem>& lines, const QString& scriptText) {
  if (scriptText.isEmpty()) return {};
  const QString script = simplifiedOrSame(ScriptReader::clean(scriptText));

  // Q: the script's letters and digits; ends: the counts of Q at its sentence ends.
  std::vector<char32_t> Q;
  Q.reserve(static_cast<size_t>(script.size()));
  std::vector<size_t> ends;
  for (const QString& character : graphemeClusters(script)) {
    const std::vector<char32_t> units = TextUtil::alignmentScalars(character);
    Q.insert(Q.end(), units.begin(), units.end());
    // Ends are stored as letter counts, strictly increasing. A run such as "好！？" adds one entry,
    // not two, and marks before the first letter add none.
    if (isSentenceEnd(character) && !Q.empty() && (ends.empty() || ends.back() != Q.size())) ends.push_back(Q.size());
  }
  if (ends.empty()) return {};

  std::vector<std::vector<char32_t>> L;
  L.reserve(lines.size());
  size_t total = 0;
  for (const SubtitleItem& line : lines) {
    L.push_back(TextUtil::alignmentScalars(simplifiedOrSame(line.text)));
    total += L.back().size();
  }

  std::set<int> result;
  const int n = static_cast<int>(lines.size());

  // Exact path: the lines spell the script's letters and digits.
  bool exact = total == Q.size();
  // The equal totals checked first keep every comparison within Q.
  for (size_t i = 0, at = 0; exact && i < L.size(); at += L[i].size(), ++i)
    exact = std::equal(L[i].begin(), L[i].end(), Q.begin() + static_cast<std::ptrdiff_t>(at));
  if (exact) {
    // Counts run from 0 to Q.size() inclusive, hence the extra slot. After lines of 4 and 3
    // letters, the boundary behind the first asks isEnd[4]; the last line has no boundary to ask
    // about.
    std::vector<char> isEnd(Q.size() + 1, 0);
    for (size_t e : ends) isEnd[e] = 1;
    size_t c = 0;
    for (int i = 0; i + 1 < n; ++i) {
      c += L[static_cast<size_t>(i)].size();
      if (isEnd[c]) result.insert(i);
    }
    return result;
  }

  // Fuzzy path: every occurrence of a + b in the script must have a sentence end at the join.
  const QString Sq = scalarString(Q);
  // The search below works in UTF-16 offsets, while ends counts scalars. The walk converts one to
  // the other, as a scalar outside the basic plane takes two units.
  std::vector<char> isEndUtf16(static_cast<size_t>(Sq.size()) + 1, 0);
  {
    size_t units = 0;
    qsizetype utf16 = 0;
    size_t next = 0;
    for (char32_t s : Q) {
      ++units;
      utf16 += QChar::requiresSurrogates(s) ? 2 : 1;
      while (next < ends.size() && ends[next] == units) {
        isEndUtf16[static_cast<size_t>(utf16)] = 1;
        ++next;
      }
    }
  }
  QHash<QString, bool> cache;
  for (int i = 0; i + 1 < n; ++i) {
    const auto& a = L[static_cast<size_t>(i)];
    const auto& b = L[static_cast<size_t>(i) + 1];
    // A line without letters gives no evidence of where the join lies, so its boundaries stay
    // unprotected on this path.
    if (a.empty() || b.empty() || Q.size() < a.size() + b.size()) continue;
    const QString aString = scalarString(a);
    const QString needle = aString + scalarString(b);
    // The length of the first line belongs in the key: "今天" + "好" and "今" + "天好" make the same
    // needle but ask about different joins.
    const QString key = QString::number(a.size()) + u':' + needle;
    auto cached = cache.constFind(key);
    bool answer;
    if (cached != cache.constEnd()) {
      answer = *cached;
    } else {
      bool found = false;
      bool allAtEnds = true;
      // Moving on by one unit also finds overlapping occurrences. One occurrence without a
      // sentence end at the join settles the answer as no.
      for (qsizetype r = Sq.indexOf(needle, 0); r >= 0 && allAtEnds;
           r = r + 1 < Sq.size() ? Sq.indexOf(needle, r + 1) : -1) {
        found = true;
        allAtEnds = isEndUtf16[static_cast<size_t>(r + aString.size())] != 0;
      }
      answer = found && allAtEnds;
      cache.insert(key, answer);
    }
    if (answer) result.insert(i);
  }
  return result;
}

}  // namespace vorlane::ReviewedSubtitleResegmenter
