// The recogniser's JSON as timed words, and the filters applied to a whole transcript.
#include "engines/whisper_runner.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QChar>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane {
namespace {

using nlohmann::json;

// Accented and non-Latin letters do not count. Both the leading space in appendWord and the Latin
// share in validateOutput rest on this narrow range.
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
    // A pending space is written once the next visible scalar arrives, so "a \t b" gives "a b" and
    // a run at the end would leave nothing.
    if (inSpace) out.append(u' ');
    inSpace = false;
    appendScalar(out, s);
  });
  return out;
}

// Lets the phrase search compare visible text alone: the phrase has no spaces, while appendWord
// may put one before a Latin word.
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
  const auto category = QChar::category(firstScalar(character));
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

// Kept without white space because it is matched against text that has passed through
// withoutWhitespace. The match is case-sensitive.
const QString& phantomPhrase() {
  static const QString phrase = QStringLiteral("优优独播剧场YoYoTelevisionSeriesExclusive");
  return phrase;
}

// Seconds of a JSON time in the given unit (1000 for milliseconds): never before the
// start of the chunk, and 0 for what is not a finite number.
double secondsOf(std::optional<double> value, double unit) {
  // With unit 1000, 1500 gives 1.5, while -20 and an empty value both give 0.
  return value && *value > 0 ? *value / unit : 0;
}

// One token as read: what a later copy of a key says replaces what an earlier one said.
struct RawToken {
  QString text;
  // In hundredths of a second, unlike from and to, which are in milliseconds.
  std::optional<double> dtw;
  std::optional<double> p;
  // Set as soon as the offsets object opens, even if it holds no usable times; a missing from or
  // to then counts as 0.
  bool hasOffsets = false;
  std::optional<double> from;
  std::optional<double> to;
};

// Reads the recogniser's JSON as it streams by and keeps only what the words need.
// Building a document of a long transcript cost more than reading its words, and
// freeing it made the time depend on what the heap held before.
class TranscriptReader final : public nlohmann::json_sax<json> {
 public:
  // Both values are in seconds: offset moves chunk times to their place in the recording, and
  // maxPerChar limits how long a word may last per character.
  TranscriptReader(double offset, double maxPerChar) : offset_(offset), maxPerChar_(maxPerChar) {}

  // Grows as segments close, so the list is complete only after a successful parse, and meaningful
  // only if wellShaped() holds.
  std::vector<TimedWord> words;
  std::size_t errorAt = 0;

  // An object at the top holding "transcription", an array of objects.
  bool wellShaped() const { return rootIsObject_ && transcriptionValid_; }

  // A null does not stop the parse. It goes through wrongType, which clears whatever an earlier
  // copy of the same key had set.
  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t v) override { return number(static_cast<double>(v)); }
  bool number_unsigned(number_unsigned_t v) override { return number(static_cast<double>(v)); }
  bool number_float(number_float_t v, const string_t&) override { return number(v); }
  bool binary(binary_t&) override { return scalar(); }
  bool string(string_t& v) override {
    // Other strings, even one standing where a number is looked for, are handled as values of the
    // wrong type.
    if (slot() != Slot::tokenText) return scalar();
    token().text = QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    return true;
  }

  bool start_object(std::size_t) override {
    // The slot has to be read before push, because it depends on the enclosing level and the last
    // key seen there.
    switch (slot()) {
      case Slot::root:
        rootIsObject_ = true;
        return push(Frame::root);
      case Slot::segment:
        // Nothing may carry over from the segment before. Tokens are collected here and turned
        // into words when the segment closes, since "offsets" may come after "tokens" in the JSON
        // and the first word needs the segment's start.
        segmentStart_ = 0;
        tokensValid_ = false;
        tokens_.clear();
        return push(Frame::segment);
      case Slot::segmentOffsets:
        segmentStart_ = 0;
        return push(Frame::segmentOffsets);
      case Slot::token:
        tokens_.emplace_back();
        return push(Frame::token);
      case Slot::tokenOffsets:
        // A second "offsets" replaces the first as a whole: if it has no "to", the earlier "to"
        // must not survive.
        token().hasOffsets = true;
        token().from.reset();
        token().to.reset();
        return push(Frame::tokenOffsets);
      default:
        // The unwanted object still gets a level of its own, so its closing brace pops the right
        // one. Inside it slot() answers none, which keeps nested keys such as "text" from being
        // taken for a token's.
        wrongType();
        return push(Frame::ignored);
    }
  }
  bool end_object() override {
    // Copied before the pop, which destroys the level it is read from.
    const Frame frame = stack_.back().frame;
    stack_.pop_back();
    // A segment gives words only if its last "tokens" was an array made up of objects; otherwise
    // it adds none and the parse goes on.
    if (frame == Frame::segment && tokensValid_) {
      // Shared by the segment's tokens: each DTW word leaves its end here as the earliest start of
      // the next one. The first may reach back to the segment's start.
      double previous = segmentStart_;
      for (const RawToken& t : tokens_) appendWord(t, previous);
    }
    return true;
  }

  bool start_array(std::size_t) override {
    switch (slot()) {
      case Slot::transcription:
        // A repeated "transcription" starts over, dropping words already made from the earlier
        // copy.
        transcriptionValid_ = true;
        words.clear();
        return push(Frame::transcription);
      case Slot::tokens:
        tokensValid_ = true;
        tokens_.clear();
        return push(Frame::tokens);
      default:
        wrongType();
        return push(Frame::ignored);
    }
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }

  bool key(string_t& k) override {
    // Keys occur only inside objects, and each open object has pushed a level, so the stack is not
    // empty here.
    Level& level = stack_.back();
    switch (level.frame) {
      case Frame::root:
        level.key = k == "transcription" ? Field::transcription : Field::other;
        break;
      case Frame::segment:
        level.key = k == "offsets" ? Field::offsets : k == "tokens" ? Field::tokens : Field::other;
        break;
      case Frame::token:
        level.key = k == "text"      ? Field::text
                    : k == "t_dtw"   ? Field::tDtw
                    : k == "p"       ? Field::p
                    : k == "offsets" ? Field::offsets
                                     : Field::other;
        break;
      case Frame::segmentOffsets:
      case Frame::tokenOffsets:
        level.key = k == "from" ? Field::from : k == "to" ? Field::to : Field::other;
        break;
      default:
        break;
    }
    return true;
  }

  bool parse_error(std::size_t at, const std::string&, const json::exception&) override {
    // Returning false ends the parse and makes sax_parse return false; parseWhisperJSON then puts
    // this position in its message.
    errorAt = at;
    return false;
  }

 private:
  // What each open object or array is. The innermost frame and its last key together give the Slot
  // of the next value.
  enum class Frame : std::uint8_t { root, transcription, segment, segmentOffsets, tokens, token, tokenOffsets, ignored };
  enum class Field : std::uint8_t { other, transcription, offsets, tokens, text, tDtw, p, from, to };
  // What the next value is to the words.
  enum class Slot : std::uint8_t {
    none,
    root,
    transcription,
    segment,
    segmentOffsets,
    segmentFrom,
    tokens,
    token,
    tokenText,
    tokenDtw,
    tokenP,
    tokenOffsets,
    tokenFrom,
    tokenTo
  };
  struct Level {
    Frame frame;
    // Stays other in arrays, where the frame alone decides the slot.
    Field key = Field::other;
  };

  // For {"transcription":[{"tokens":[{"p":0.9 the stack is root, transcription, segment, tokens,
  // token, and the last key is p, so 0.9 falls in tokenP.
  Slot slot() const {
    // No open level means the value is the document itself. A bare number or an array there leaves
    // rootIsObject_ false.
    if (stack_.empty()) return Slot::root;
    const Level& level = stack_.back();
    switch (level.frame) {
      case Frame::root:
        return level.key == Field::transcription ? Slot::transcription : Slot::none;
      case Frame::transcription:
        return Slot::segment;
      case Frame::segment:
        return level.key == Field::offsets ? Slot::segmentOffsets
               : level.key == Field::tokens ? Slot::tokens
                                            : Slot::none;
      case Frame::segmentOffsets:
        return level.key == Field::from ? Slot::segmentFrom : Slot::none;
      case Frame::tokens:
        return Slot::token;
      case Frame::token:
        switch (level.key) {
          case Field::text: return Slot::tokenText;
          case Field::tDtw: return Slot::tokenDtw;
          case Field::p: return Slot::tokenP;
          case Field::offsets: return Slot::tokenOffsets;
          default: return Slot::none;
        }
      case Frame::tokenOffsets:
        return level.key == Field::from ? Slot::tokenFrom : level.key == Field::to ? Slot::tokenTo : Slot::none;
      case Frame::ignored:
        return Slot::none;
    }
    return Slot::none;
  }

  bool push(Frame frame) {
    stack_.push_back({frame});
    return true;
  }
  // Needs an open token object. The token slots arise only inside one, after start_object has
  // added its element, so back() exists.
  RawToken& token() { return tokens_.back(); }

  // A value of the wrong type where the words look for one.
  void wrongType() {
    switch (slot()) {
      case Slot::transcription:
      case Slot::segment:
        // One element that is not an object spoils the whole transcript, as in [{...}, null]:
        // wellShaped() turns false and the caller throws.
        transcriptionValid_ = false;
        break;
      case Slot::segmentOffsets:
      case Slot::segmentFrom:
        segmentStart_ = 0;
        break;
      case Slot::tokens:
      case Slot::token:
        // Milder than a bad segment: this costs only the words of the current segment. Later
        // tokens do not restore the flag, but a new "tokens" array does.
        tokensValid_ = false;
        break;
      case Slot::tokenText:
        token().text.clear();
        break;
      case Slot::tokenDtw:
        token().dtw.reset();
        break;
      case Slot::tokenP:
        token().p.reset();
        break;
      case Slot::tokenOffsets:
        token().hasOffsets = false;
        break;
      case Slot::tokenFrom:
        token().from.reset();
        break;
      case Slot::tokenTo:
        token().to.reset();
        break;
      case Slot::root:
      case Slot::none:
        break;
    }
  }
  bool scalar() {
    wrongType();
    return true;
  }
  bool number(double v) {
    // Later code has to test only for an empty value, whether the number was missing or not
    // finite.
    const std::optional<double> value = std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    switch (slot()) {
      case Slot::segmentFrom:
        segmentStart_ = secondsOf(value, 1000);
        return true;
      case Slot::tokenDtw:
        token().dtw = value;
        return true;
      case Slot::tokenP:
        token().p = value;
        return true;
      case Slot::tokenFrom:
        token().from = value;
        return true;
      case Slot::tokenTo:
        token().to = value;
        return true;
      default:
        return scalar();
    }
  }

  // previous is in chunk seconds, before offset_ is added. It moves only with DTW words; markers,
  // blank tokens and words timed by offsets leave it alone.
  void appendWord(const RawToken& token, double& previous) {
    const QString trimmed = TextUtil::strip(token.text);
    // "[_BEG_]", "[_TT_150]" and the like are the recogniser's own markers.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("[_"))) return;

    QString text = collapsingWhitespace(trimmed);
    // Latin words and numbers keep the space that separates them from what precedes.
    const char32_t lead = firstScalar(text);
    // The test looks at the untrimmed token. " hello" keeps one space, so joined words read "hello
    // world", while a Chinese word with a space before it loses that space.
    if (TextUtil::isWhitespaceScalar(firstScalar(token.text)) &&
        (isASCIILetter(lead) || TextUtil::isDecimalDigitScalar(lead))) {
      text.prepend(u' ');
    }

    double start = 0;
    double end = 0;
    // A negative DTW time counts as absent, and the token falls back to its offsets.
    if (token.dtw && *token.dtw >= 0) {
      // A DTW time marks where the token ends; it started where the previous one ended.
      const double t = *token.dtw / 100;
      // DTW times may step back. With previous at 2.4 and t at 2.0 the start becomes 2.0 instead
      // of lying after the end, and previous returns to 2.0.
      start = std::min(t, previous);
      end = t;
      previous = t;
    } else if (token.hasOffsets) {
      start = secondsOf(token.from, 1000);
      end = secondsOf(token.to, 1000);
    }
    // Gives a length to words whose times coincide or run backwards, and to tokens without any
    // times, which become 0 to 0.01.
    if (end <= start) end = start + 0.01;

    int characters = TextUtil::cnLen(text);
    // Text for which cnLen finds nothing is measured by its characters; the floor of 1 below keeps
    // the limit from becoming zero through the count.
    if (characters == 0) characters = characterCount(text);
    characters = std::max(characters, 1);
    // Silence before a word tends to end up in its length, so the start moves and the end stays.
    // With 0.5 seconds per character, a two-character word from 3.0 to 6.0 becomes 5.0 to 6.0.
    if (end - start > characters * maxPerChar_) start = end - characters * maxPerChar_;

    words.emplace_back(text, start + offset_, end + offset_, token.p);
  }

  double offset_;
  double maxPerChar_;
  std::vector<Level> stack_;
  bool rootIsObject_ = false;
  bool transcriptionValid_ = false;
  double segmentStart_ = 0;
  bool tokensValid_ = false;
  std::vector<RawToken> tokens_;
};

}  // namespace

std::vector<TimedWord> WhisperRunner::parseWhisperJSON(const QByteArray& data, double offset, double maxPerChar) {
  TranscriptReader reader(offset, maxPerChar);
  // Text left over after the document also counts as a parse error.
  if (!json::sax_parse(data.constBegin(), data.constEnd(), &reader)) {
    // The parser's own text may quote the offending (possibly invalid) bytes; the byte
    // position is enough to find them.
    throw JSONError(QStringLiteral("识别结果不是有效的 JSON（第 %1 字节）").arg(qulonglong(reader.errorAt)));
  }
  // Valid JSON of another shape gets a different error from broken JSON. An empty "transcription"
  // array passes and gives no words.
  if (!reader.wellShaped()) throw RunError::badOutput(QStringLiteral("whisper json"));
  // A member is not moved on return by itself; without std::move the whole list would be copied.
  return std::move(reader.words);
}

std::vector<TimedWord> WhisperRunner::removeSilentHallucinations(const std::vector<TimedWord>& words,
                                                                 const std::vector<SpeechRegion>& speechRegions) {
  // With no speech regions known, every word would look silent, so nothing is removed.
  if (words.empty() || speechRegions.empty()) return words;
  const QString& phrase = phantomPhrase();
  std::vector<QString> compact;
  compact.reserve(words.size());
  for (const auto& w : words) compact.push_back(withoutWhitespace(w.text));

  const auto overlapsSpeech = [&](const TimedWord& w) {
    // Touching is not overlapping: a region from 1 to 2 leaves a word from 2 to 3 in silence.
    return std::any_of(speechRegions.begin(), speechRegions.end(),
                       [&](const SpeechRegion& r) { return r.start < w.end && r.end > w.start; });
  };

  // Matches are only marked here and removed at the end, so the indices in words and compact stay
  // in step.
  std::vector<bool> drop(words.size(), false);
  for (size_t i = 0; i < words.size(); ++i) {
    // Words are joined until the text reaches the phrase's length; it can only equal the
    // phrase while every step stays a prefix of it.
    QString joined;
    for (size_t j = i; j < words.size(); ++j) {
      joined += compact[j];
      // The phrase must begin and end at word edges: a word that holds its end plus further text
      // fails this test, and the run stays.
      if (!phrase.startsWith(joined)) break;
      if (joined.size() == phrase.size()) {
        bool inSpeech = false;
        // One word that overlaps speech saves the whole run, since the phrase may really have been
        // spoken.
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
  // An unknown length, given as zero, negative or not finite, leaves the words untouched.
  if (!std::isfinite(duration) || duration <= 0) return words;
  std::vector<TimedWord> kept;
  kept.reserve(words.size());
  for (TimedWord w : words) {
    w.start = std::max(std::min(w.start, duration), 0.0);
    // With a duration of 10, a word from 10.2 to 10.5 is dropped, while one from 9.8 to 10.6 stays
    // and ends at 10.
    if (w.start >= duration) continue;
    // The least length outranks the limit: a word starting at 9.995 ends at 10.005.
    w.end = std::max(std::min(w.end, duration), w.start + 0.01);
    kept.push_back(std::move(w));
  }
  return kept;
}

std::vector<TimedWord> WhisperRunner::collapseRepeatedLoops(const std::vector<TimedWord>& words, int minRepeats) {
  // The stream of letters and numbers, lower-cased, each as a small number (equal
  // characters, equal numbers), with the word it came from.
  std::vector<uint32_t> stream;
  std::vector<size_t> wordOf;
  std::vector<int> perWord(words.size(), 0);
  CharacterNumbering numbering;
  for (size_t w = 0; w < words.size(); ++w) {
    const QString& text = words[w].text;
    const std::vector<int> bounds = graphemeBoundaries(text);
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
      const QStringView character = QStringView(text).mid(bounds[b], bounds[b + 1] - bounds[b]);
      // Punctuation and spaces stay out of the stream, so a loop is found even when its copies are
      // punctuated differently or split into other words.
      if (!isLetterOrNumber(character)) continue;
      stream.push_back(numbering.numberIgnoringCase(character));
      wordOf.push_back(w);
      ++perWord[w];
    }
  }
  const size_t n = stream.size();
  // The shortest unit has two characters, so 4 repeats need at least 8. Rejecting minRepeats below
  // 1 also keeps the conversions to size_t below meaningful.
  if (minRepeats < 1 || n < size_t(2 * minRepeats)) return words;

  std::vector<bool> marked(n, false);
  bool anyMarked = false;
  size_t h = 0;
  while (h < n) {
    bool found = false;
    // Shorter units go first, so "abababab" counts as four copies of "ab" and not as two of
    // "abab", which might miss minRepeats.
    for (size_t u = 2; u <= 12; ++u) {
      if (h + u * size_t(minRepeats) > n) continue;
      // A unit of one repeated character (a long laugh) is not a loop.
      bool twoDifferent = false;
      for (size_t k = h + 1; k < h + u && !twoDifferent; ++k) twoDifferent = stream[k] != stream[h];
      if (!twoDifferent) continue;
      size_t copies = 1;
      // The length test must come first, as std::equal would otherwise read past the end of the
      // stream. Each copy is compared with the first one.
      while (h + (copies + 1) * u <= n &&
             std::equal(stream.begin() + qsizetype(h), stream.begin() + qsizetype(h + u),
                        stream.begin() + qsizetype(h + copies * u))) {
        ++copies;
      }
      if (copies >= size_t(minRepeats)) {
        // The first copy stays unmarked and so survives. For "abcabcabcd" and 3 repeats, h is 0
        // and u is 3: positions 3 to 8 are marked and the scan resumes at 9, on "d".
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
  // Runs backwards so that the fate of the next word is known when its punctuation is reached. Of
  // "好的", "，", "好的", "，", "好的", "。" with 3 repeats, "好的" and "。" remain; the last mark has no word
  // after it and is kept.
  for (size_t w = words.size(); w-- > 0;) {
    if (perWord[w] > 0) {
      // A word goes only if all its letters and numbers are marked; one that also holds part of
      // the first copy or of the text after the loop stays whole.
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
  // Both checks need the joined text, because repeated passages run across word edges.
  for (const auto& w : words) text += w.text;

  qsizetype latin = 0;
  qsizetype scalars = 0;
  forEachScalar(text, [&](char32_t s) {
    ++scalars;
    if (isASCIILetter(s)) ++latin;
  });
  scalars = std::max<qsizetype>(scalars, 1);
  // Spaces and punctuation count in the total. 300 letters in 400 scalars make 0.75 and are
  // refused, 300 in 500 make 0.6 and pass; up to 200 letters pass whatever their share.
  if (latin > 200 && double(latin) / double(scalars) > 0.65) {
    throw RunError::badOutput(QStringLiteral("检测到主要为非中文语音，请切换语言或翻译流程"));
  }

  const std::vector<int> bounds = graphemeBoundaries(text);
  // The boundaries include both ends of the text, so there is one more of them than there are
  // characters.
  const qsizetype n = qsizetype(bounds.size()) - 1;
  if (n < 400) return;
  std::vector<uint32_t> characters;
  characters.reserve(size_t(n));
  CharacterNumbering numbering;
  for (qsizetype i = 0; i < n; ++i) {
    characters.push_back(
        numbering.number(QStringView(text).mid(bounds[size_t(i)], bounds[size_t(i + 1)] - bounds[size_t(i)])));
  }
  // n characters hold n - 11 windows of 12, at least 389 here, so the divisor is positive. 400
  // characters that cycle through the same 20 have 20 distinct windows, about 0.05, and are
  // refused.
  if (double(distinctWindowCount(characters, 12)) / double(n - 11) < 0.25) {
    throw RunError::badOutput(QStringLiteral("检测到重复解码，需重新识别"));
  }
}

}  // namespace vorlane
