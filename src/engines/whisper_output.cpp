// The recogniser's JSON as timed words, and the filters applied to a whole transcript.
#include "engines/whisper_runner.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QChar>
#include <QHash>
#include <QSet>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

using nlohmann::json;

// Seconds of a JSON number in the given unit (1000 for milliseconds); 0 when the key is
// missing or not a number, and never before the start of the chunk.
double timeAt(const json& object, const char* key, double unit) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  return std::isfinite(value) && value > 0 ? value / unit : 0;
}

std::optional<double> finiteNumberAt(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Where in the text a JSON error lies, found by a second pass that builds nothing.
// Errors other than syntax errors (a number beyond double range, error 406) carry
// no position of their own.
struct ErrorLocator : nlohmann::json_sax<json> {
  std::size_t position = 0;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string&, const json::exception&) override {
    position = at;
    return false;
  }
};

std::size_t errorPosition(const QByteArray& data) {
  ErrorLocator locator;
  json::sax_parse(data.constBegin(), data.constEnd(), &locator);
  return locator.position;
}

bool isArrayOfObjects(const json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_object(); });
}

bool isASCIILetter(char32_t s) { return (s >= U'a' && s <= U'z') || (s >= U'A' && s <= U'Z'); }


// Inner runs of white space as one space (the text is already trimmed).
QString collapsingWhitespace(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool inSpace = false;
  forEachScalar(text, [&](char32_t s) {
    if (TextUtil::isWhitespaceScalar(s)) {
      inSpace = true;
      return;
    }
    if (inSpace) out.append(u' ');
    inSpace = false;
    appendScalar(out, s);
  });
  return out;
}

QString withoutWhitespace(const QString& text) {
  QString out;
  out.reserve(text.size());
  forEachScalar(text, [&](char32_t s) {
    if (!TextUtil::isWhitespaceScalar(s)) appendScalar(out, s);
  });
  return out;
}

// A character counts as a letter or number by its first scalar's general category.
bool isLetterOrNumber(QStringView character) {
  if (character.isEmpty()) return false;
  char32_t s = character.front().unicode();
  if (character.size() > 1 && QChar::isHighSurrogate(character[0].unicode()) &&
      QChar::isLowSurrogate(character[1].unicode())) {
    s = QChar::surrogateToUcs4(character[0], character[1]);
  }
  const auto category = QChar::category(s);
  switch (category) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
      return true;
    default:
      return false;
  }
}

const QString& phantomPhrase() {
  static const QString phrase = QStringLiteral("优优独播剧场YoYoTelevisionSeriesExclusive");
  return phrase;
}

}  // namespace

std::vector<TimedWord> WhisperRunner::parseWhisperJSON(const QByteArray& data, double offset, double maxPerChar) {
  json root;
  try {
    // What is never read (each token's printed timestamps and id, the tool's
    // own information) is dropped as it is read: building it cost more than
    // reading the words.
    const json::parser_callback_t skipUnread = [](int depth, json::parse_event_t event, json& parsed) {
      if (event != json::parse_event_t::key) return true;
      const std::string& key = parsed.get_ref<const std::string&>();
      if (depth == 1) return key == "transcription";
      return key != "timestamps" && key != "id";
    };
    root = json::parse(data.constBegin(), data.constEnd(), skipUnread);
  } catch (const json::exception& e) {
    // The parser's own text may quote the offending (possibly invalid) bytes; the byte
    // position is enough to find them.
    const auto* syntax = dynamic_cast<const json::parse_error*>(&e);
    const std::size_t at = syntax ? syntax->byte : errorPosition(data);
    throw JSONError(QStringLiteral("识别结果不是有效的 JSON（第 %1 字节）").arg(qulonglong(at)));
  }
  if (!root.is_object()) throw RunError::badOutput(QStringLiteral("whisper json"));
  const auto transcription = root.find("transcription");
  if (transcription == root.end() || !isArrayOfObjects(*transcription)) {
    throw RunError::badOutput(QStringLiteral("whisper json"));
  }

  std::vector<TimedWord> words;
  for (const json& segment : *transcription) {
    double segmentStart = 0;
    if (const auto offsets = segment.find("offsets"); offsets != segment.end() && offsets->is_object()) {
      segmentStart = timeAt(*offsets, "from", 1000);
    }
    double previous = segmentStart;
    const auto tokens = segment.find("tokens");
    if (tokens == segment.end() || !isArrayOfObjects(*tokens)) continue;

    for (const json& token : *tokens) {
      QString raw;
      if (const auto text = token.find("text"); text != token.end() && text->is_string()) {
        const std::string& utf8 = text->get_ref<const std::string&>();
        raw = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
      }
      const QString trimmed = TextUtil::strip(raw);
      // "[_BEG_]", "[_TT_150]" and the like are the recogniser's own markers.
      if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("[_"))) continue;

      QString text = collapsingWhitespace(trimmed);
      // Latin words and numbers keep the space that separates them from what precedes.
      const char32_t lead = firstScalar(text);
      if (TextUtil::isWhitespaceScalar(firstScalar(raw)) &&
          (isASCIILetter(lead) || TextUtil::isDecimalDigitScalar(lead))) {
        text.prepend(u' ');
      }

      double start = 0;
      double end = 0;
      const std::optional<double> dtw = finiteNumberAt(token, "t_dtw");
      if (dtw && *dtw >= 0) {
        // A DTW time marks where the token ends; it started where the previous one ended.
        const double t = *dtw / 100;
        start = std::min(t, previous);
        end = t;
        previous = t;
      } else if (const auto offsets = token.find("offsets"); offsets != token.end() && offsets->is_object()) {
        start = timeAt(*offsets, "from", 1000);
        end = timeAt(*offsets, "to", 1000);
      }
      if (end <= start) end = start + 0.01;

      int characters = TextUtil::cnLen(text);
      if (characters == 0) characters = characterCount(text);
      characters = std::max(characters, 1);
      if (end - start > characters * maxPerChar) start = end - characters * maxPerChar;

      words.emplace_back(text, start + offset, end + offset, finiteNumberAt(token, "p"));
    }
  }
  return words;
}

std::vector<TimedWord> WhisperRunner::removeSilentHallucinations(const std::vector<TimedWord>& words,
                                                                 const std::vector<SpeechRegion>& speechRegions) {
  if (words.empty() || speechRegions.empty()) return words;
  const QString& phrase = phantomPhrase();
  std::vector<QString> compact;
  compact.reserve(words.size());
  for (const auto& w : words) compact.push_back(withoutWhitespace(w.text));

  const auto overlapsSpeech = [&](const TimedWord& w) {
    return std::any_of(speechRegions.begin(), speechRegions.end(),
                       [&](const SpeechRegion& r) { return r.start < w.end && r.end > w.start; });
  };

  std::vector<bool> drop(words.size(), false);
  for (size_t i = 0; i < words.size(); ++i) {
    // Words are joined until the text reaches the phrase's length; it can only equal the
    // phrase while every step stays a prefix of it.
    QString joined;
    for (size_t j = i; j < words.size(); ++j) {
      joined += compact[j];
      if (!phrase.startsWith(joined)) break;
      if (joined.size() == phrase.size()) {
        bool inSpeech = false;
        for (size_t k = i; k <= j && !inSpeech; ++k) inSpeech = overlapsSpeech(words[k]);
        if (!inSpeech) std::fill(drop.begin() + qsizetype(i), drop.begin() + qsizetype(j) + 1, true);
        break;
      }
    }
  }

  std::vector<TimedWord> kept;
  kept.reserve(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    if (!drop[i]) kept.push_back(words[i]);
  }
  return kept;
}

std::vector<TimedWord> WhisperRunner::clampWords(const std::vector<TimedWord>& words, double duration) {
  if (!std::isfinite(duration) || duration <= 0) return words;
  std::vector<TimedWord> kept;
  kept.reserve(words.size());
  for (TimedWord w : words) {
    w.start = std::max(std::min(w.start, duration), 0.0);
    if (w.start >= duration) continue;
    w.end = std::max(std::min(w.end, duration), w.start + 0.01);
    kept.push_back(std::move(w));
  }
  return kept;
}

std::vector<TimedWord> WhisperRunner::collapseRepeatedLoops(const std::vector<TimedWord>& words, int minRepeats) {
  // The stream of letters and numbers, lower-cased, each as a small number (equal
  // characters, equal numbers), with the word it came from.
  std::vector<int> stream;
  std::vector<size_t> wordOf;
  std::vector<int> perWord(words.size(), 0);
  QHash<QString, int> ids;
  for (size_t w = 0; w < words.size(); ++w) {
    const QString& text = words[w].text;
    const std::vector<int> bounds = graphemeBoundaries(text);
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
      const QStringView character = QStringView(text).mid(bounds[b], bounds[b + 1] - bounds[b]);
      if (!isLetterOrNumber(character)) continue;
      const QString lower = character.toString().toLower();
      const auto it = ids.constFind(lower);
      stream.push_back(it != ids.constEnd() ? *it : *ids.insert(lower, int(ids.size())));
      wordOf.push_back(w);
      ++perWord[w];
    }
  }
  const size_t n = stream.size();
  if (minRepeats < 1 || n < size_t(2 * minRepeats)) return words;

  std::vector<bool> marked(n, false);
  bool anyMarked = false;
  size_t h = 0;
  while (h < n) {
    bool found = false;
    for (size_t u = 2; u <= 12; ++u) {
      if (h + u * size_t(minRepeats) > n) continue;
      // A unit of one repeated character (a long laugh) is not a loop.
      bool twoDifferent = false;
      for (size_t k = h + 1; k < h + u && !twoDifferent; ++k) twoDifferent = stream[k] != stream[h];
      if (!twoDifferent) continue;
      size_t copies = 1;
      while (h + (copies + 1) * u <= n &&
             std::equal(stream.begin() + qsizetype(h), stream.begin() + qsizetype(h + u),
                        stream.begin() + qsizetype(h + copies * u))) {
        ++copies;
      }
      if (copies >= size_t(minRepeats)) {
        std::fill(marked.begin() + qsizetype(h + u), marked.begin() + qsizetype(h + copies * u), true);
        anyMarked = true;
        h += copies * u;
        found = true;
        break;
      }
    }
    if (!found) ++h;
  }
  if (!anyMarked) return words;

  std::vector<int> markedPerWord(words.size(), 0);
  for (size_t i = 0; i < n; ++i) {
    if (marked[i]) ++markedPerWord[wordOf[i]];
  }
  std::vector<bool> drop(words.size(), false);
  // Punctuation goes with the next word that has letters or numbers.
  bool nextDropped = false;
  for (size_t w = words.size(); w-- > 0;) {
    if (perWord[w] > 0) {
      drop[w] = markedPerWord[w] == perWord[w];
      nextDropped = drop[w];
    } else {
      drop[w] = nextDropped;
    }
  }
  std::vector<TimedWord> kept;
  kept.reserve(words.size());
  for (size_t w = 0; w < words.size(); ++w) {
    if (!drop[w]) kept.push_back(words[w]);
  }
  return kept;
}

void WhisperRunner::validateOutput(const std::vector<TimedWord>& words) {
  QString text;
  for (const auto& w : words) text += w.text;

  qsizetype latin = 0;
  qsizetype scalars = 0;
  forEachScalar(text, [&](char32_t s) {
    ++scalars;
    if (isASCIILetter(s)) ++latin;
  });
  scalars = std::max<qsizetype>(scalars, 1);
  if (latin > 200 && double(latin) / double(scalars) > 0.65) {
    throw RunError::badOutput(QStringLiteral("检测到主要为非中文语音，请切换语言或翻译流程"));
  }

  const std::vector<int> bounds = graphemeBoundaries(text);
  const qsizetype n = qsizetype(bounds.size()) - 1;
  if (n < 400) return;
  QSet<QStringView> pieces;
  pieces.reserve(n - 11);
  for (qsizetype i = 0; i + 12 <= n; ++i) {
    pieces.insert(QStringView(text).mid(bounds[size_t(i)], bounds[size_t(i + 12)] - bounds[size_t(i)]));
  }
  if (double(pieces.size()) / double(n - 11) < 0.25) {
    throw RunError::badOutput(QStringLiteral("检测到重复解码，需重新识别"));
  }
}

}  // namespace vorlane
