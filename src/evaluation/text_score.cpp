/*
 * Scores a hypothesis text against a reference, either strictly or after setting aside differences
 * that are not counted as recognition errors, and judges whether the reference looks translated.
 * scoreText normalizes, aligns and hands the differences to scoreOf, which derives the counts and
 * rates. scoreComparableText first cleans both texts, runs the same path, then drops some
 * deletions and calls scoreOf again so that all figures agree with the remaining list.
 * assessReferenceLanguage works on two texts and a finished score. The JSON functions store the
 * results with absent rates and reasons kept optional.
 */
#include "evaluation/text_score.h"

#include "evaluation/character_ids.h"
#include "evaluation/record_json.h"
#include "evaluation/text_trim.h"
#include "platform/transform/characters.h"

#include <unicode/uchar.h>

#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace vorlane::EvalMetrics {

namespace {

using namespace record_json;

// Before a colon these endings introduce quoted speech, as in 他说：, so the words are spoken text
// and not a label.
const QStringList& speakerLabelVerbSuffixes() {
  static const QStringList list = {QStringLiteral("说"), QStringLiteral("问"), QStringLiteral("道"),
                                   QStringLiteral("称"), QStringLiteral("表示"), QStringLiteral("认为")};
  return list;
}

const QString kLabelPunctuation = QStringLiteral(".。！？!?，,");

// Each entry must be a single character, because trimmingEdgeFillers cuts exactly one character
// after a match.
const QStringList& comparableFillerParticles() {
  static const QStringList list = {QStringLiteral("啊"), QStringLiteral("呢"), QStringLiteral("呀"),
                                   QStringLiteral("哦"), QStringLiteral("喔"), QStringLiteral("吧"),
                                   QStringLiteral("啦"), QStringLiteral("嘛"), QStringLiteral("呃"),
                                   QStringLiteral("嗯")};
  return list;
}

const QSet<QString>& functionWordCharacters() {
  static const QSet<QString> set = [] {
    QSet<QString> s;
    // The string is split into single characters, so a word such as 一个 contributes 一 and 个
    // separately; repeated characters collapse in the set.
    for (const QString& c : graphemeClusters(QStringLiteral(
             "的地得了着过在就也都还又而并和与或呢啊呀哦喔吧啦嘛呃嗯这那其一个些来去给被把将从对向于为跟让到才会能可以要很太更最已经然后其实"))) {
      s.insert(c);
    }
    return s;
  }();
  return set;
}

const QString kTranslatedReferenceReason = QStringLiteral(
    "识别稿含大量英文，而参考稿几乎全中文，且英文差异主导错误；疑似参考字幕将实际英文口播意译为中文");

// Lines separated by line-feed characters; a CR LF pair is one character
// and does not end a line. Empty lines are kept.
QStringList splitAtLineFeeds(const QString& text) {
  QStringList lines;
  QString current;
  for (const QString& c : graphemeClusters(text)) {
    if (c == u"\n") {
      lines.append(current);
      current.clear();
    } else {
      current.append(c);
    }
  }
  // The last line has no line feed after it. An empty text therefore gives one empty line, not
  // none.
  lines.append(current);
  return lines;
}

// Lines that f empties are still joined, so the number of lines does not change.
template <class F>
QString mapLines(const QString& text, F&& f) {
  QStringList lines = splitAtLineFeeds(text);
  for (QString& line : lines) line = f(line);
  return lines.join(QLatin1Char('\n'));
}

// The same test as the filter in normalize, but applied to single scalars instead of whole
// characters.
bool isContent(char32_t c) {
  const auto s = static_cast<UChar32>(c);
  return u_hasBinaryProperty(s, UCHAR_ALPHABETIC) || u_getIntPropertyValue(s, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Counts, error rate and kind table from a list of differences.
TextScore scoreOf(int referenceCharacters, int hypothesisCharacters, std::vector<Difference> differences) {
  TextScore s;
  s.referenceCharacters = referenceCharacters;
  s.hypothesisCharacters = hypothesisCharacters;
  // Every kind starts at zero, so the table lists kinds that did not occur too.
  for (ErrorKind k : allErrorKinds()) s.errorsByKind[toString(k)] = 0;
  for (const Difference& d : differences) {
    ++s.errorsByKind[toString(d.kind)];
    if (d.kind == ErrorKind::deletion) {
      ++s.deletions;
    } else if (d.kind == ErrorKind::insertion) {
      ++s.insertions;
    } else {
      ++s.substitutions;
    }
  }
  s.errors = static_cast<int>(differences.size());
  // With an empty reference there is nothing to divide by, and both rates stay unset even if there
  // are insertions.
  if (referenceCharacters > 0) {
    s.cer = static_cast<double>(s.errors) / referenceCharacters;
    // Insertions can push the error rate above 1: 2 reference characters and 5 errors give 2.5,
    // and the accuracy is held at 0.
    s.accuracy = std::max(1.0 - *s.cer, 0.0);
  }
  s.differences = std::move(differences);
  return s;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const TextScore& s) {
  j = ordered_json::object();
  j["referenceCharacters"] = s.referenceCharacters;
  j["hypothesisCharacters"] = s.hypothesisCharacters;
  j["errors"] = s.errors;
  j["substitutions"] = s.substitutions;
  j["deletions"] = s.deletions;
  j["insertions"] = s.insertions;
  putOptionalNumber(j, "cer", s.cer);
  putOptionalNumber(j, "accuracy", s.accuracy);
  ordered_json kinds = ordered_json::object();
  // Known kinds go first in declaration order. Keys that are no known kind, which from_json
  // accepts, follow in the loop below, so they survive a round trip.
  for (ErrorKind k : allErrorKinds()) {
    const auto it = s.errorsByKind.find(toString(k));
    if (it != s.errorsByKind.end()) kinds[it->first.toStdString()] = it->second;
  }
  for (const auto& [key, count] : s.errorsByKind) {
    if (!errorKindFromString(key)) kinds[key.toStdString()] = count;
  }
  j["errorsByKind"] = std::move(kinds);
  j["differences"] = recordArray(s.differences, "differences");
}

void from_json(const nlohmann::json& j, TextScore& s) {
  using namespace json_coding;
  requireObject(j);
  s.referenceCharacters = requireInt(j, "referenceCharacters");
  s.hypothesisCharacters = requireInt(j, "hypothesisCharacters");
  s.errors = requireInt(j, "errors");
  s.substitutions = requireInt(j, "substitutions");
  s.deletions = requireInt(j, "deletions");
  s.insertions = requireInt(j, "insertions");
  s.cer = optionalNumber(j, "cer");
  s.accuracy = optionalNumber(j, "accuracy");
  // A missing table and one that is not an object raise different problems.
  const json* kinds = field(j, "errorsByKind");
  if (kinds == nullptr) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, "errorsByKind");
  if (!kinds->is_object()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "errorsByKind");
  // The target may hold earlier entries, which must not mix with the ones read.
  s.errorsByKind.clear();
  for (auto it = kinds->begin(); it != kinds->end(); ++it) {
    try {
      s.errorsByKind[QString::fromStdString(it.key())] = requireInt(*kinds, it.key().c_str());
    } catch (const JSONCodingError& e) {
      // Adds the outer key to the error, so that a bad count is reported inside errorsByKind.
      throw e.inside("errorsByKind");
    }
  }
  s.differences = requireRecordArray<Difference>(j, "differences");
}

void to_json(nlohmann::ordered_json& j, const ReferenceLanguageAssessment& a) {
  j = ordered_json::object();
  j["likelyTranslatedReference"] = a.likelyTranslatedReference;
  putNumber(j, "referenceLatinRatio", a.referenceLatinRatio);
  putNumber(j, "hypothesisLatinRatio", a.hypothesisLatinRatio);
  j["hypothesisLatinCharacters"] = a.hypothesisLatinCharacters;
  putNumber(j, "latinErrorRatio", a.latinErrorRatio);
  // The key is left out when there is no reason, and from_json reads it as optional.
  if (a.reason) putString(j, "reason", *a.reason);
}

void from_json(const nlohmann::json& j, ReferenceLanguageAssessment& a) {
  using namespace json_coding;
  requireObject(j);
  a.likelyTranslatedReference = requireBool(j, "likelyTranslatedReference");
  a.referenceLatinRatio = requireNumber(j, "referenceLatinRatio");
  a.hypothesisLatinRatio = requireNumber(j, "hypothesisLatinRatio");
  a.hypothesisLatinCharacters = requireInt(j, "hypothesisLatinCharacters");
  a.latinErrorRatio = requireNumber(j, "latinErrorRatio");
  a.reason = optionalString(j, "reason");
}

// The character counts are those of the normalized texts, so punctuation and spaces weigh nothing
// in the error rate.
TextScore scoreText(const QString& reference, const QString& hypothesis, bool itn) {
  const QStringList r = normalize(reference, itn);
  const QStringList h = normalize(hypothesis, itn);
  return scoreOf(static_cast<int>(r.size()), static_cast<int>(h.size()), alignCharacters(r, h));
}

QString strippingSpeakerLabels(const QString& text) { return mapLines(text, strippingSpeakerLabel); }

// 张三：你好 becomes 你好, while 他说：你好 stays because of its verb. Returning the line unchanged is the
// answer in every doubtful case.
QString strippingSpeakerLabel(const QString& line) {
  const qsizetype wide = line.indexOf(u'：');
  const qsizetype ascii = line.indexOf(u':');
  // The earlier of the two colon forms counts; the checks for a negative index keep a missing form
  // from winning the minimum.
  const qsizetype colon = wide < 0 ? ascii : ascii < 0 ? wide : std::min(wide, ascii);
  if (colon < 0) return line;
  const QString label = trimSpacesAndTabs(line.left(colon));
  // A line that starts with a colon has no label, and more than 12 characters are taken for
  // ordinary text.
  if (label.isEmpty() || characterCount(label) > 12) return line;
  for (const QString& suffix : speakerLabelVerbSuffixes()) {
    if (hasCharacterSuffix(label, suffix)) return line;
  }
  // Sentence punctuation before the colon shows that the part is running text.
  for (QChar c : kLabelPunctuation) {
    if (label.contains(c)) return line;
  }
  return trimSpacesAndTabs(line.mid(colon + 1));
}

// Removes at most one closing particle and one opening 好. A line that consists of a particle
// alone, such as 嗯, is kept, since nothing would remain.
QString trimmingEdgeFillers(const QString& line) {
  QString s = trimSpacesAndTabs(line);
  for (const QString& particle : comparableFillerParticles()) {
    if (!hasCharacterSuffix(s, particle)) continue;
    const QStringList characters = graphemeClusters(s);
    const QString rest = trimSpacesAndTabs(characters.mid(0, characters.size() - 1).join(QString()));
    if (!rest.isEmpty()) s = rest;
    // Stops after the first particle that matches, whether or not it was cut, so 是啊呢 becomes 是啊
    // and not 是.
    break;
  }
  if (s.startsWith(QStringLiteral("好，")) || s.startsWith(QStringLiteral("好 "))) {
    // Only 好 is cut; the comma after it remains and falls away in normalization.
    const QString rest = trimSpacesAndTabs(s.mid(1));
    if (!rest.isEmpty()) s = rest;
  }
  return s;
}

// Removes repeats from the hypothesis that the reference does not contain, and returns normalized
// text without punctuation or line breaks. A repeat that spans two lines is thus found as well.
// With reference 我们走, the hypothesis 我们我们走 has the pair 我们 at s = 0, L = 2; 我们我们 is not in the
// reference, so the second copy goes and 我们走 is left.
QString collapsingUnsupportedRepeats(const QString& reference, const QString& hypothesis, bool itn) {
  const QStringList R = normalize(reference, itn);
  const QStringList U = normalize(hypothesis, itn);
  // A block pair needs four characters and a run three, so shorter input cannot change. With an
  // empty reference there is no evidence to judge repeats by.
  if (R.isEmpty() || U.size() < 3) return U.join(QString());

  CharacterIds ids;
  const std::u32string r = ids.ids(R);
  std::u32string u = ids.ids(U);

  // The same blocks and runs are looked up again after every removal.
  std::unordered_map<std::u32string, bool> inReference;
  // Answers can be cached for the whole call because r does not change; only u shrinks.
  auto occurs = [&](const std::u32string& needle) {
    auto it = inReference.find(needle);
    if (it == inReference.end()) it = inReference.emplace(needle, r.find(needle) != std::u32string::npos).first;
    return it->second;
  };

  // The rule restarts both passes from the start after every removal. A
  // window before a removal point sees the same characters as before (the
  // longest block pair spans 16), and a start whose window reaches no
  // further than that failed already, so the scan resumes just before it;
  // the runs before the changed place failed already as well.
  constexpr std::size_t kLongestWindow = 16;
  std::size_t blockFrom = 0;
  std::size_t runFrom = 0;
  auto changedAt = [&](std::size_t x) {
    blockFrom = x > kLongestWindow ? x - kLongestWindow : 0;
    runFrom = std::min(runFrom, x > 0 ? x - 1 : 0);
  };

  // Every round but the last removes at least one character, so the loop ends.
  for (;;) {
    bool removed = false;
    if (u.size() >= 4) {
      for (std::size_t s = blockFrom; s + 4 <= u.size() && !removed; ++s) {
        const std::size_t rest = u.size() - s;
        // Blocks have 2 to 8 characters, and both copies must fit: 16 characters left allow 8, 15
        // allow 7, and 4 allow 2.
        const std::size_t longest = rest > 15 ? 8 : rest / 2;
        // Longer blocks are tried first, so a repeated phrase is removed as a whole before any
        // shorter repeat at the same start.
        for (std::size_t L = longest; L >= 2; --L) {
          if (u.compare(s, L, u, s + L, L) != 0) continue;
          const std::u32string block = u.substr(s, L);
          // The reference says the block twice in a row too, so the repeat counts as real; shorter
          // blocks at this start are still tried.
          if (occurs(block + block)) continue;
          u.erase(s + L, L);
          changedAt(s + L);
          removed = true;
          break;
        }
      }
    }
    // Runs are looked at only once no block pair is left to remove.
    if (removed) continue;

    while (runFrom > 0 && runFrom < u.size() && u[runFrom - 1] == u[runFrom]) --runFrom;
    // The step back above puts the start at the beginning of a run; starting in its middle would
    // make the run look too short.
    for (std::size_t p = std::min(runFrom, u.size()); p < u.size();) {
      std::size_t q = p + 1;
      while (q < u.size() && u[q] == u[p]) ++q;
      // Two equal characters in a row are left alone, since doubling is normal in words. A longer
      // run is kept only if the reference contains a run at least that long.
      if (q - p >= 3 && !occurs(std::u32string(q - p, u[p]))) {
        u.erase(p + 1, q - p - 1);
        changedAt(p + 1);
        // Set after changedAt, which would keep an older, smaller start. All runs before p have
        // just been checked, so the next pass may begin at p.
        runFrom = p;
        removed = true;
        break;
      }
      p = q;
    }
    if (!removed) break;
  }
  return ids.text(u);
}

// Labels are taken off the reference only, fillers and repeats off the hypothesis only. The second
// value returned counts the reference characters left out: those of the labels plus the ignored
// deletions.
ComparableTextScore scoreComparableText(const QString& reference, const QString& hypothesis, int minimumUnspokenRun,
                                        bool itn) {
  const QString stripped = strippingSpeakerLabels(reference);
  // Measured in normalized characters, to match the score: 张三：你好 has 4 and 你好 has 2, so the label
  // counts 2 and its colon nothing.
  const int labelCharacters =
      static_cast<int>(normalize(reference, itn).size()) - static_cast<int>(normalize(stripped, itn).size());
  const QString trimmed = mapLines(hypothesis, trimmingEdgeFillers);
  const QString collapsed = collapsingUnsupportedRepeats(stripped, trimmed, itn);
  TextScore score = scoreText(stripped, collapsed, itn);

  // These pointers refer into score.differences, which must stay untouched until the runs have
  // been judged.
  std::vector<const Difference*> deletions;
  for (const Difference& d : score.differences) {
    if (d.kind == ErrorKind::deletion) deletions.push_back(&d);
  }
  std::stable_sort(deletions.begin(), deletions.end(),
                   [](const Difference* a, const Difference* b) { return a->position < b->position; });

  QSet<int> ignored;
  // A run is a stretch of deletions at consecutive reference positions. Insertions are not in this
  // list and so do not split a run.
  for (std::size_t start = 0; start < deletions.size();) {
    std::size_t end = start + 1;
    while (end < deletions.size() && deletions[end]->position == deletions[end - 1]->position + 1) ++end;
    const std::size_t length = end - start;
    // A long run is taken for text that was not spoken. With a minimum of 8, a run of 8 is ignored
    // and one of 5 counts as errors; a minimum of 1 or less ignores every deletion.
    bool ignore = static_cast<long long>(length) >= minimumUnspokenRun;
    // Runs of one or two characters are ignored only if each is a function word; one content
    // character keeps the whole run as errors.
    if (!ignore && length <= 2) {
      ignore = std::all_of(deletions.begin() + static_cast<long>(start), deletions.begin() + static_cast<long>(end),
                           [](const Difference* d) {
                             return characterCount(d->reference) == 1 && functionWordCharacters().contains(d->reference);
                           });
    }
    if (ignore) {
      for (std::size_t k = start; k < end; ++k) ignored.insert(deletions[k]->position);
    }
    start = end;
  }
  if (ignored.isEmpty()) return {std::move(score), labelCharacters};

  std::vector<Difference> kept;
  kept.reserve(score.differences.size());
  for (Difference& d : score.differences) {
    // The kind has to be tested too, because an insertion can carry the same position number as an
    // ignored deletion.
    if (d.kind == ErrorKind::deletion && ignored.contains(d.position)) continue;
    kept.push_back(std::move(d));
  }
  // A reference character is deleted at most once, so the size of the set is the number of
  // characters to subtract. With 100 characters, 12 errors and 10 ignored, the new rate is 2 / 90.
  const int referenceCharacters = std::max(score.referenceCharacters - static_cast<int>(ignored.size()), 0);
  TextScore rebuilt = scoreOf(referenceCharacters, score.hypothesisCharacters, std::move(kept));
  return {std::move(rebuilt), labelCharacters + static_cast<int>(ignored.size())};
}

// Counts scalars of the text as given, not normalized characters. Only ASCII letters are Latin
// here, so é adds to content alone.
LatinScalarCounts latinScalarCounts(const QString& text) {
  LatinScalarCounts counts;
  forEachScalar(text, [&](char32_t c) {
    if (!isContent(c)) return;
    ++counts.content;
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) ++counts.latin;
  });
  return counts;
}

// The score should come from the same pair of texts. Its latin kind covers substitutions only,
// while the ratio divides by all errors, including deletions and insertions.
ReferenceLanguageAssessment assessReferenceLanguage(const QString& reference, const QString& hypothesis,
                                                    const TextScore& score) {
  const LatinScalarCounts ref = latinScalarCounts(reference);
  const LatinScalarCounts hyp = latinScalarCounts(hypothesis);
  ReferenceLanguageAssessment a;
  // A text without content gets the ratio 0 instead of a division by zero.
  a.referenceLatinRatio = ref.content > 0 ? static_cast<double>(ref.latin) / ref.content : 0;
  a.hypothesisLatinRatio = hyp.content > 0 ? static_cast<double>(hyp.latin) / hyp.content : 0;
  a.hypothesisLatinCharacters = hyp.latin;
  const auto it = score.errorsByKind.find(QStringLiteral("latin"));
  const int latinErrors = it == score.errorsByKind.end() ? 0 : it->second;
  a.latinErrorRatio = score.errors > 0 ? static_cast<double>(latinErrors) / score.errors : 0;

  // First route, an almost purely Chinese reference: 60 Latin of 1000 hypothesis scalars (0.06), a
  // reference ratio of 0.002 and 25 latin errors out of 80 (0.31) satisfy A and R.
  const bool A = a.hypothesisLatinCharacters >= 40 && a.hypothesisLatinRatio >= 0.04 &&
                 a.referenceLatinRatio <= 0.005 && latinErrors >= 20;
  const bool R = a.latinErrorRatio >= 0.25;
  // Second route, which tolerates some Latin in the reference and does not look at the latin
  // errors. The gap matters near the limits: a reference at 0.04 needs a hypothesis of about 0.12,
  // not 0.1. E then requires enough errors overall.
  const bool S = a.hypothesisLatinCharacters >= 80 && a.hypothesisLatinRatio >= 0.1 && a.referenceLatinRatio <= 0.04 &&
                 a.hypothesisLatinRatio - a.referenceLatinRatio >= 0.08;
  const bool E = score.errors >= 40;
  a.likelyTranslatedReference = (A && R) || (S && E);
  if (a.likelyTranslatedReference) a.reason = kTranslatedReferenceReason;
  return a;
}

// Space separators include the ideographic space U+3000; line feeds and carriage returns are not
// trimmed. Blank text becomes empty, because the second scan stops where the first one ended.
QString trimSpacesAndTabs(const QString& text) {
  auto isSpaceOrTab = [](char32_t c) {
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
  };
  const std::vector<char32_t> scalars = unicodeScalars(text);
  std::size_t first = 0;
  std::size_t last = scalars.size();
  while (first < last && isSpaceOrTab(scalars[first])) ++first;
  while (last > first && isSpaceOrTab(scalars[last - 1])) --last;
  if (first == 0 && last == scalars.size()) return text;
  QString out;
  for (std::size_t i = first; i < last; ++i) appendScalar(out, scalars[i]);
  return out;
}

}  // namespace vorlane::EvalMetrics
