/*
 * Scores how well a text can be cut at a given character, from one of three sources. A score file
 * named by the environment is tried first, then the transformer model, and the linear score serves
 * only when that model is switched off. The first two yield a difference of log-odds, positive
 * when the probability lies above the threshold. The linear score adds the weights of text tags
 * describing the cut, and the same generator feeds both the tag listing and the sum, so the two
 * cannot drift apart.
 */
#include "segmentation/boundary_model/learned_boundary_model.h"

#include "core/json_coding.h"
#include "platform/transform/characters.h"
#include "segmentation/boundary_model/transformer_boundary_model.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>

namespace vorlane::LearnedBoundaryModel {

namespace {

// The linear score's offset when the transformer model is off.
constexpr double kLinearOffset = -5.293304824724491;

bool isCutPunctuation(QStringView c) {
  static const QString marks = QStringLiteral("，。！？；：,.!?;:");
  return c.size() == 1 && marks.contains(c.front());
}

const QStringList& rightStarters() {
  static const QStringList list{QStringLiteral("然而"), QStringLiteral("但是"), QStringLiteral("不过"),
                                QStringLiteral("可是"), QStringLiteral("并且"), QStringLiteral("而且"),
                                QStringLiteral("有一天"), QStringLiteral("后来"), QStringLiteral("最后"),
                                QStringLiteral("首先"), QStringLiteral("接下来")};
  return list;
}

const QStringList& leftOpenEndings() {
  static const QStringList list{QStringLiteral("的"), QStringLiteral("了"), QStringLiteral("着"),
                                QStringLiteral("和"), QStringLiteral("与"), QStringLiteral("及"),
                                QStringLiteral("把"), QStringLiteral("被"), QStringLiteral("让"),
                                QStringLiteral("因为"), QStringLiteral("如果"), QStringLiteral("虽然")};
  return list;
}

// Encodes UTF-16 as UTF-8 directly into the output string. A surrogate pair is joined into one
// scalar, and a lone surrogate becomes U+FFFD, so the tags stay valid UTF-8.
void appendUtf8(std::string& out, QStringView text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t s = text[i].unicode();
    if (QChar::isHighSurrogate(s) && i + 1 < n && text[i + 1].isLowSurrogate()) {
      s = QChar::surrogateToUcs4(static_cast<char16_t>(s), text[++i].unicode());
    } else if (QChar::isSurrogate(s)) {
      s = 0xFFFD;
    }
    // The scalar's size picks one to four bytes: 的 is U+7684 and takes the three-byte branch,
    // giving E7 9A 84.
    if (s < 0x80) {
      out += static_cast<char>(s);
    } else if (s < 0x800) {
      out += static_cast<char>(0xC0 | (s >> 6));
      out += static_cast<char>(0x80 | (s & 0x3F));
    } else if (s < 0x10000) {
      out += static_cast<char>(0xE0 | (s >> 12));
      out += static_cast<char>(0x80 | ((s >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (s & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (s >> 18));
      out += static_cast<char>(0x80 | ((s >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((s >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (s & 0x3F));
    }
  }
}

// The characters of a text by their UTF-16 boundaries.
struct Characters {
  // Only a reference, so the text must outlive this object and the views taken from it. For "a😀b"
  // the bounds are 0, 1, 3, 4: three characters, the middle one two units long.
  const QString& text;
  std::vector<int> bounds;  // characterCount + 1 entries
  int count() const { return static_cast<int>(bounds.size()) - 1; }
  QStringView at(int i) const { return QStringView(text).mid(bounds[i], bounds[i + 1] - bounds[i]); }
  QStringView span(int from, int to) const { return QStringView(text).mid(bounds[from], bounds[to] - bounds[from]); }
  // The characters from `from` on begin with `word`, ending on a character boundary.
  bool beginsWith(int from, const QString& word) const {
    // The boundary check rejects a word whose last letter is extended by a combining mark in the
    // text, although the units themselves would match. The binary search needs the bounds in
    // ascending order.
    const int end = bounds[from] + static_cast<int>(word.size());
    return end <= bounds.back() && std::binary_search(bounds.begin() + from, bounds.end(), end) &&
           QStringView(text).mid(bounds[from], word.size()) == word;
  }
  // The characters before `to` end with `word`, starting on a character boundary.
  bool endsWith(int to, const QString& word) const {
    const int start = bounds[to] - static_cast<int>(word.size());
    return start >= 0 && std::binary_search(bounds.begin(), bounds.begin() + to + 1, start) &&
           QStringView(text).mid(start, word.size()) == word;
  }
};

// Calls f(parts) for every feature tag of the cut, in order; a tag is the
// concatenation of its UTF-8 parts. The caller has checked lineStart < cut < count.
template <class F>
void forEachTag(const Characters& chars, int cut, int lineStart, F&& f) {
  using Parts = std::initializer_list<std::string_view>;
  const int n = chars.count();
  const int len = cut - lineStart;
  // The left context is counted from the start of the text, not of the line. With lineStart 2 and
  // cut 3 the line length is 1, yet three characters to the left are used.
  const int leftCount = std::min(cut, 4);
  const int rightCount = std::min(n - cut, 4);
  std::string lastLeft[5], firstRight[5];  // the last / first k characters, k = 1...4
  for (int k = 1; k <= leftCount; ++k) appendUtf8(lastLeft[k], chars.span(cut - k, cut));
  for (int k = 1; k <= rightCount; ++k) appendUtf8(firstRight[k], chars.span(cut, cut + k));
  char number[16];
  // The returned view points into the shared buffer and holds only until the next call, so a tag
  // may contain one number at most.
  auto decimal = [&number](int value) {
    return std::string_view(number, static_cast<size_t>(std::to_chars(number, number + sizeof number, value).ptr - number));
  };
  const char* const leftLabels[] = {"", "L1:", "L2:", "L3:", "L4:"};
  const char* const rightLabels[] = {"", "R1:", "R2:", "R3:", "R4:"};

  f(Parts{"BIAS"});
  // Lengths are capped so that long lines share tags: a length of 45 gives LEN:40 and LEN2:20,
  // while 13 gives LEN:13 and LEN2:6.
  f(Parts{"LEN:", decimal(std::min(len, 40))});
  f(Parts{"LEN2:", decimal(std::min(len / 2, 20))});
  // Lengths of 6 to 8 and of 19 to 22 fall between the classes and get no tag here.
  if (len <= 5) {
    f(Parts{"TOO_SHORT"});
  } else if (len >= 9 && len <= 18) {
    f(Parts{"READABLE_LENGTH"});
  } else if (len >= 23) {
    f(Parts{"OVER_DEFAULT_LIMIT"});
  }
  // Near either end of the text the longer contexts do not exist, and their tags are left out
  // rather than shortened.
  for (int k = 1; k <= 4; ++k) {
    if (leftCount >= k) f(Parts{leftLabels[k], lastLeft[k]});
    if (rightCount >= k) f(Parts{rightLabels[k], firstRight[k]});
  }
  f(Parts{"X1:", lastLeft[1], "|", firstRight[1]});
  if (leftCount >= 2 && rightCount >= 2) f(Parts{"X2:", lastLeft[2], "|", firstRight[2]});
  const QStringView lastCharacter = chars.at(cut - 1);
  if (isCutPunctuation(lastCharacter)) f(Parts{"LEFT_PUNCT"});
  if (isCutPunctuation(chars.at(cut))) f(Parts{"RIGHT_PUNCT"});
  std::string word;
  for (const QString& p : rightStarters()) {
    if (!chars.beginsWith(cut, p)) continue;
    // The buffer is reused for each match, so f has to copy whatever it wants to keep after it
    // returns.
    word.clear();
    appendUtf8(word, p);
    f(Parts{"RIGHT_START:", word});
  }
  for (const QString& e : leftOpenEndings()) {
    if (!chars.endsWith(cut, e)) continue;
    word.clear();
    appendUtf8(word, e);
    f(Parts{"LEFT_OPEN:", word});
  }
  if (lastCharacter == u"，" || lastCharacter == u",") f(Parts{"COMMA_BOUNDARY"});
}

// Keeps both the odds and their logarithm finite; without the bounds, 0 or 1 would lead to
// infinity. NaN is tested by name because it fails every comparison.
double clampProbability(double p) {
  if (std::isnan(p) || p < 0.001) return 0.001;
  return std::min(p, 0.999);
}

// A probability of 0.9 against a threshold of 0.5 gives ln 9, about 2.20; equal values give 0. The
// clamping limits the result to about 13.8 either way.
double logOddsDifference(double p, double t) {
  p = clampProbability(p);
  t = clampProbability(t);
  return std::log(p / (1 - p)) - std::log(t / (1 - t));
}

// All or nothing: one entry that is not an array, or one value that is not a number, discards the
// whole file. An unreadable file or an exception while parsing has the same effect as no file.
std::optional<CachedScores> readScoreFile() {
  if (!qEnvironmentVariableIsSet("VORL_BOUNDARY_SCORE_CACHE")) return std::nullopt;
  QFile file(QFile::decodeName(qgetenv("VORL_BOUNDARY_SCORE_CACHE")));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  try {
    const nlohmann::json j = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
    json_coding::requireObject(j);
    CachedScores result;
    result.threshold = json_coding::requireNumber(j, "threshold");
    const nlohmann::json* scores = json_coding::field(j, "scores");
    if (!scores || !scores->is_object()) return std::nullopt;
    for (const auto& [text, values] : scores->items()) {
      if (!values.is_array()) return std::nullopt;
      std::vector<double> probabilities;
      probabilities.reserve(values.size());
      for (const nlohmann::json& value : values) {
        if (!value.is_number()) return std::nullopt;
        probabilities.push_back(value.get<double>());
      }
      result.scores.insert(QString::fromStdString(text), std::move(probabilities));
    }
    return result;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

const std::optional<CachedScores>& cachedScores() {
  // Read on the first call and kept for the life of the process, including a failed read; later
  // changes to the variable or the file are not noticed.
  static const std::optional<CachedScores> scores = readScoreFile();
  return scores;
}

QStringList tags(const QString& text, int cut, int lineStart) {
  const Characters chars{text, graphemeBoundaries(text)};
  QStringList out;
  if (!(lineStart < cut && cut < chars.count())) return out;
  forEachTag(chars, cut, lineStart, [&out](std::initializer_list<std::string_view> parts) {
    std::string tag;
    for (std::string_view part : parts) tag += part;
    out.append(QString::fromStdString(tag));
  });
  return out;
}

// The plain sum of weights, without the offset, which cutScore adds. A cut outside the line or
// text scores 0.
double linearScore(const QString& text, int cut, int lineStart) {
  const Characters chars{text, graphemeBoundaries(text)};
  if (!(lineStart < cut && cut < chars.count())) return 0;
  double sum = 0;
  forEachTag(chars, cut, lineStart, [&sum](std::initializer_list<std::string_view> parts) {
    sum += tagWeight(parts);
  });
  return sum;
}

double cutScore(const QString& text, int cut, int lineStart, const std::vector<std::vector<float>>* features) {
  if (const std::optional<CachedScores>& file = cachedScores()) {
    const auto entry = file->scores.constFind(text);
    // The entry must match the whole text, and the cut is its index. A text not listed, or a cut
    // beyond its values, falls through to the model. The line start plays no part here or in the
    // model's answer.
    if (entry != file->scores.constEnd() && cut >= 0 && static_cast<size_t>(cut) < entry->size())
      return logOddsDifference((*entry)[static_cast<size_t>(cut)], file->threshold);
  }
  const bool enabled = TransformerBoundaryModel::isEnabled();
  std::optional<TransformerBoundaryModel::Engine::Probabilities> answer;
  if (enabled) {
    if (TransformerBoundaryModel::Engine* engine = TransformerBoundaryModel::shared()) {
      // The caller's features are tried first; if the engine gives no answer with them, it is
      // asked again with the text alone.
      if (features) answer = engine->probabilities(text, features);
      if (!answer) answer = engine->probabilities(text);
    }
  }
  if (answer && cut >= 0 && static_cast<size_t>(cut) < answer->probabilities.size())
    return logOddsDifference(answer->probabilities[static_cast<size_t>(cut)], answer->threshold);
  // Switched on but silent: neutral, never the linear score.
  return enabled ? 0.0 : linearScore(text, cut, lineStart) + kLinearOffset;
}

}  // namespace vorlane::LearnedBoundaryModel
