// The whisper prompt: a fixed preamble followed by terms from text the run
// trusts (script, glossary, file name) and, for the fallback after a
// rejected SenseVoice transcript, the words SenseVoice heard more than once.

#include "core/pipeline.h"

#include "core/script_reader.h"
#include "core/string_matches.h"
#include "core/text_util.h"
#include "platform/language/lexical_tagger.h"
#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vorlane {

namespace {

const QString& lexiconPreamble() {
  static const QString s = QStringLiteral(
      "中文口播，可能是普通话、粤语或中英混说。保留实际口语表达和实际英文。"
      "按上下文准确识别人名、地名、机构、作品、品牌、型号和固定搭配。可能提到：");
  return s;
}

const QString& hotwordPreamble() {
  static const QString s = QStringLiteral(
      "中文口播，可能是普通话、粤语或中英混说。保留实际口语表达和实际英文。"
      "按完整句意识别人名、地名、机构、作品、品牌、型号和专业术语。");
  return s;
}

const QString kHotwordLeadIn = QStringLiteral("全文可能涉及：");
const QString kTermSeparator = QStringLiteral("、");
const QString kClosingMark = QStringLiteral("。");
const QString kTermListMarker = QStringLiteral("可能提到：");

constexpr int kMinTermLength = 2;
constexpr int kMaxTermLength = 32;
constexpr int kLexiconPromptLimit = 150;  // a prompt must stay below this many characters
constexpr int kHotwordPromptLimit = 130;

const QString kExplicitListPattern = QStringLiteral("(?:术语表|词库|热词)[：:]\\s*([^。\\n]+)");
const QString kCandidateLatinPattern = QStringLiteral("[A-Za-z][A-Za-z0-9+._-]{1,30}");
const QString kListSeparators = QStringLiteral("、,，;；");

const QSet<QString>& promptStopWords() {
  static const QSet<QString> words = {
      QStringLiteral("我们"), QStringLiteral("你们"), QStringLiteral("他们"), QStringLiteral("这个"),
      QStringLiteral("那个"), QStringLiteral("就是"), QStringLiteral("不是"), QStringLiteral("然后"),
      QStringLiteral("因为"), QStringLiteral("所以"), QStringLiteral("但是"), QStringLiteral("可以"),
      QStringLiteral("已经"), QStringLiteral("还是"), QStringLiteral("一个"), QStringLiteral("没有"),
      QStringLiteral("什么"), QStringLiteral("怎么"),
  };
  return words;
}

const QSet<QString>& hotwordStopWords() {
  static const QSet<QString> words = [] {
    QSet<QString> w = promptStopWords();
    for (const char16_t* extra : {u"觉得", u"可能", u"其实", u"如果", u"这样", u"现在", u"今天"}) {
      w.insert(QString::fromUtf16(extra));
    }
    return w;
  }();
  return words;
}

const QStringList& fixedHotwords() {
  static const QStringList words = {
      QStringLiteral("按头推荐"), QStringLiteral("精神货币"), QStringLiteral("说教"),
      QStringLiteral("执拗"),     QStringLiteral("身心俱疲"), QStringLiteral("收入微薄"),
  };
  return words;
}

// A prompt built term by term: "term、" is appended while the prompt stays
// below `limit` characters; the first term that does not fit closes it, and
// "。" takes the place of the last separator.
class PromptAssembler {
 public:
  PromptAssembler(QString preamble, int limit) : prompt_(std::move(preamble)), limit_(limit) {}

  // False once a term has not fitted: no later term is taken.
  bool open() const { return open_; }
  void offer(const QString& term) {
    if (!open_) return;
    QString attempt = prompt_ + term + kTermSeparator;
    if (characterCount(attempt) >= limit_) {
      open_ = false;
      return;
    }
    prompt_ = std::move(attempt);
  }
  QString finished() const {
    QString prompt = prompt_;
    if (prompt.endsWith(kTermSeparator))
      prompt.replace(prompt.size() - kTermSeparator.size(), kTermSeparator.size(), kClosingMark);
    return prompt;
  }

 private:
  QString prompt_;
  int limit_;
  bool open_ = true;
};

QString assemble(QString prompt, const QStringList& terms, int limit) {
  PromptAssembler assembler(std::move(prompt), limit);
  for (const QString& term : terms) {
    assembler.offer(term);
    if (!assembler.open()) break;
  }
  return assembler.finished();
}

// The lexicon list: trimmed, 2 to 32 characters, first occurrence only, each
// new term offered to the prompt.
class TermList {
 public:
  explicit TermList(PromptAssembler& prompt) : prompt_(prompt) {}
  void add(const QString& candidate) {
    const QString term = TextUtil::strip(candidate);
    const int length = characterCount(term);
    if (length < kMinTermLength || length > kMaxTermLength || seen_.contains(term)) return;
    seen_.insert(term);
    terms_.append(term);
    prompt_.offer(term);
  }
  const QStringList& terms() const { return terms_; }
  // Once the prompt is full, later terms change nothing a caller reads.
  bool full() const { return !prompt_.open(); }

 private:
  PromptAssembler& prompt_;
  QStringList terms_;
  QSet<QString> seen_;
};

// Ascending Unicode scalar order (QString's own order compares UTF-16 units,
// which puts characters beyond the BMP before U+E000…U+FFFF).
bool scalarLess(const QString& a, const QString& b) {
  const std::vector<char32_t> x = unicodeScalars(a);
  const std::vector<char32_t> y = unicodeScalars(b);
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

bool isLineBreakScalar(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Whitespace other than line breaks trimmed from both ends.
QString trimSpaces(const QString& text) {
  const std::vector<char32_t> scalars = unicodeScalars(text);
  auto isSpace = [](char32_t c) { return TextUtil::isWhitespaceScalar(c) && !isLineBreakScalar(c); };
  std::size_t first = 0;
  std::size_t last = scalars.size();
  while (first < last && isSpace(scalars[first])) ++first;
  while (last > first && isSpace(scalars[last - 1])) --last;
  QString out;
  for (std::size_t i = first; i < last; ++i) appendScalar(out, scalars[i]);
  return out;
}

// The lexicon prompt of a text and its terms in prompt order, up to the one
// that did not fit; the first `named` terms are the text's titles, names and
// Latin words, the rest its frequent words.
struct LexiconTerms {
  QString prompt;
  QStringList terms;
  qsizetype named = 0;
};

// The text is tokenized a run of whole lines at a time (of about this many
// UTF-16 units). No word starts or ends at a line break, the cleaned text's
// only one, so each run routes as it does within the whole text.
constexpr qsizetype kLinesRunUnits = 4096;
// Lines whose terms a thread keeps: far more than a long recording's.
constexpr std::size_t kKnownLines = 20000;

// What one line of the cleaned text gives the lexicon.
struct LineTerms {
  struct Word {
    qsizetype start = 0;  // UTF-16 range in the line
    qsizetype size = 0;
    int length = 0;  // characters
  };
  QString line;  // the words are slices of it
  QStringList names;
  QStringList latin;
  std::vector<Word> words;  // of 2 to 8 characters with a Han character, in line order
};

// Fills the terms of lines [i, j), one run of the text.
void readLines(const std::vector<QStringView>& lines, std::size_t i, std::size_t j, std::vector<LineTerms>& out) {
  const QStringView run(lines[i].begin(), lines[j - 1].end());
  std::vector<LexicalTagger::NameToken> tokens = LexicalTagger().nameTypeRanges(run.toString());
  // The line each token is in, found by walking both in order.
  std::size_t line = 0;
  auto lineOf = [&](const WordTokenizer::Token& token) {
    while (run.begin() + token.utf16Start > lines[i + line].end()) ++line;
    return line;
  };
  for (std::size_t k = i; k < j; ++k) out[k - i].line = lines[k].toString();
  for (const auto& entry : tokens) {
    const WordTokenizer::Token& token = entry.token;
    if (token.length < 2 || token.length > 8) continue;
    if (!TextUtil::containsCJK(run.mid(token.utf16Start, token.utf16Length))) continue;
    const std::size_t at = lineOf(token);
    out[at].words.push_back({run.begin() + token.utf16Start - lines[i + at].begin(), token.utf16Length, token.length});
  }
  line = 0;
  for (const auto& name : LexicalTagger::joiningNames(std::move(tokens))) {
    const WordTokenizer::Token& token = name.token;
    const std::size_t at = lineOf(token);
    forwardNamedEntityTag(name.tag, run.mid(token.utf16Start, token.utf16Length),
                          [&](const QString& term) { out[at].names.append(term); });
  }
  for (std::size_t k = i; k < j; ++k)
    forEachLatinTerm(lines[k], [&](QStringView term) { out[k - i].latin.append(term.toString()); });
}

// The terms of each line of the cleaned text. Each thread keeps what lines
// gave, so a commit after an edit reads only the lines that changed.
std::vector<const LineTerms*> termsOfLines(const QString& cleaned) {
  // Keyed by slices of the entries' own lines, so a lookup copies nothing.
  struct Hash {
    std::size_t operator()(QStringView v) const { return qHash(v); }
  };
  thread_local std::unordered_map<QStringView, std::unique_ptr<LineTerms>, Hash> known;
  std::vector<QStringView> lines;
  for (qsizetype from = 0; from <= cleaned.size();) {
    qsizetype to = cleaned.indexOf(u'\n', from);
    if (to < 0) to = cleaned.size();
    lines.push_back(QStringView(cleaned).mid(from, to - from));
    from = to + 1;
  }
  std::vector<const LineTerms*> out(lines.size(), nullptr);
  std::size_t unknown = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto it = known.find(lines[k]);
    if (it != known.end()) out[k] = it->second.get();
    unknown += it == known.end() ? 1 : 0;
  }
  if (known.size() + unknown > kKnownLines) {
    known.clear();
    std::fill(out.begin(), out.end(), nullptr);
  }
  for (std::size_t i = 0; i < lines.size();) {
    if (out[i] != nullptr) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < lines.size() && out[j] == nullptr && lines[j].end() - lines[i].begin() < kLinesRunUnits) ++j;
    std::vector<LineTerms> fresh(j - i);
    readLines(lines, i, j, fresh);
    for (std::size_t k = i; k < j; ++k) {
      // A line met twice gives the same terms both times: the first entry stays.
      auto entry = std::make_unique<LineTerms>(std::move(fresh[k - i]));
      const QStringView key(entry->line);
      out[k] = known.emplace(key, std::move(entry)).first->second.get();
    }
    i = j;
  }
  return out;
}

// The text's terms, without the frequent words unless `withFrequent`.
LexiconTerms lexiconTerms(const QString& text, bool withFrequent = true) {
  PromptAssembler prompt(lexiconPreamble(), kLexiconPromptLimit);
  TermList list(prompt);
  for (const QString& term : markedTerms(text)) list.add(term);

  const QString cleaned = ScriptReader::clean(text);
  if (cleaned.isEmpty() || list.full()) return {prompt.finished(), list.terms(), list.terms().size()};

  // The list takes names, then Latin terms, then the frequent words.
  const std::vector<const LineTerms*> lines = termsOfLines(cleaned);
  for (std::size_t k = 0; k < lines.size() && !list.full(); ++k)
    for (const QString& term : lines[k]->names) list.add(term);
  for (std::size_t k = 0; k < lines.size() && !list.full(); ++k)
    for (const QString& term : lines[k]->latin) list.add(term);
  const qsizetype named = list.terms().size();
  if (!withFrequent || list.full()) return {prompt.finished(), list.terms(), named};

  struct Frequency {
    QString word;
    int count = 0;
    int length = 0;
    std::size_t first = 0;  // orders first occurrences
  };
  std::vector<Frequency> frequencies;
  // The entry of each word seen, or kStopWord; keys are slices of the lines.
  constexpr std::size_t kStopWord = static_cast<std::size_t>(-1);
  QHash<QStringView, std::size_t> index;
  std::size_t seen = 0;
  for (const LineTerms* line : lines) {
    for (const LineTerms::Word& w : line->words) {
      const QStringView word = QStringView(line->line).mid(w.start, w.size);
      auto it = index.find(word);
      if (it == index.end()) {
        QString owned = word.toString();
        if (promptStopWords().contains(owned)) {
          index.insert(word, kStopWord);
        } else {
          index.insert(word, frequencies.size());
          frequencies.push_back({std::move(owned), 1, w.length, seen});
        }
      } else if (*it != kStopWord) {
        ++frequencies[*it].count;
      }
      ++seen;
    }
  }
  std::vector<Frequency> frequent;
  std::copy_if(frequencies.begin(), frequencies.end(), std::back_inserter(frequent),
               [](const Frequency& f) { return f.count >= 2; });
  std::sort(frequent.begin(), frequent.end(), [](const Frequency& a, const Frequency& b) {
    if (a.count != b.count) return a.count > b.count;
    if (a.length != b.length) return a.length > b.length;
    return a.first < b.first;
  });
  for (const Frequency& f : frequent) {
    if (list.full()) break;
    list.add(f.word);
  }
  return {prompt.finished(), list.terms(), named};
}

// The terms a lexicon prompt lists: what follows "可能提到：", split at "、".
QStringList promptTerms(const QString& prompt) {
  const qsizetype marker = prompt.indexOf(kTermListMarker);
  if (marker < 0) return {};
  QString rest = prompt.mid(marker + kTermListMarker.size());
  while (rest.startsWith(kClosingMark)) rest.remove(0, kClosingMark.size());
  while (rest.endsWith(kClosingMark)) rest.chop(kClosingMark.size());
  return rest.split(kTermSeparator, Qt::SkipEmptyParts);
}

}  // namespace

QString Pipeline::buildPrompt(const QString& text) { return lexiconTerms(text).prompt; }

QStringList Pipeline::glossaryTerms(const QString& text) { return promptTerms(buildPrompt(text)); }

QStringList Pipeline::namedTerms(const QString& text) {
  const LexiconTerms lexicon = lexiconTerms(text, false);
  // The prompt may split a named term at "、"; its pieces stay named.
  QSet<QString> named;
  for (qsizetype i = 0; i < lexicon.named; ++i)
    for (const QString& piece : lexicon.terms[i].split(kTermSeparator, Qt::SkipEmptyParts)) named.insert(piece);
  QStringList terms = promptTerms(lexicon.prompt);
  terms.removeIf([&](const QString& term) { return !named.contains(term); });
  return terms;
}

QStringList Pipeline::lineCutTerms(const QString& scriptText, const QString& glossary) {
  QStringList terms;
  for (const QString& line : glossary.split(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")))) {
    const QString term = line.trimmed();
    if (!term.isEmpty()) terms.append(term);
  }
  if (TextUtil::containsCJK(scriptText)) terms += namedTerms(scriptText);
  return terms;
}

QString Pipeline::buildDynamicHotwordPrompt(const QString& candidateText, const QString& trustedText) {
  QStringList terms = glossaryTerms(trustedText);

  for (const QString& list : matches(trustedText, kExplicitListPattern)) {
    QString piece;
    auto takePiece = [&] {
      const QString term = trimSpaces(piece);
      const int length = characterCount(term);
      if (length >= 2 && length <= 30) terms.append(term);
      piece.clear();
    };
    for (QChar c : list) {
      if (kListSeparators.contains(c)) {
        takePiece();
      } else {
        piece.append(c);
      }
    }
    takePiece();
  }

  QSet<QString> seen(terms.begin(), terms.end());
  for (const QString& hotword : fixedHotwords()) {
    if (seen.contains(hotword)) continue;
    seen.insert(hotword);
    terms.append(hotword);
  }

  // Counts over what SenseVoice heard: single words, runs of two and three
  // adjacent words (a term the tokenizer splits), and Latin words.
  const QString cleaned = ScriptReader::clean(candidateText);
  const std::vector<WordTokenizer::Token> tokens = WordTokenizer().tokenize(cleaned);
  QHash<QString, int> counts;
  std::vector<QString> order;  // first-seen order, so the sort below is deterministic
  auto count = [&](const QString& text) {
    auto it = counts.find(text);
    if (it == counts.end()) {
      counts.insert(text, 1);
      order.push_back(text);
    } else {
      ++*it;
    }
  };
  auto isContentWord = [](const WordTokenizer::Token& t) {
    return t.length >= 2 && TextUtil::containsCJK(t.text) && !hotwordStopWords().contains(t.text);
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const QString single = TextUtil::strip(tokens[i].text);
    const int length = characterCount(single);
    if (length >= 2 && length <= 12 && TextUtil::containsCJK(single) && !hotwordStopWords().contains(single)) {
      count(single);
    }
    for (std::size_t runLength = 2; runLength <= 3 && i + runLength <= tokens.size(); ++runLength) {
      bool joinable = true;
      QString joined;
      for (std::size_t k = i; k < i + runLength && joinable; ++k) {
        joinable = isContentWord(tokens[k]) && (k == i || tokens[k - 1].end() == tokens[k].start);
        joined += tokens[k].text;
      }
      if (joinable && characterCount(joined) <= 12) count(joined);
    }
  }
  for (const QString& latin : matches(cleaned, kCandidateLatinPattern)) count(latin);

  struct Counted {
    QString text;
    int count;
    int length;
  };
  std::vector<Counted> ranked;
  ranked.reserve(order.size());
  for (const QString& text : order) ranked.push_back({text, counts.value(text), characterCount(text)});
  std::sort(ranked.begin(), ranked.end(), [](const Counted& a, const Counted& b) {
    if (a.count != b.count) return a.count > b.count;
    if (a.length != b.length) return a.length > b.length;
    return scalarLess(a.text, b.text);
  });
  for (const Counted& c : ranked) {
    if (c.count < 2 || seen.contains(c.text)) continue;
    seen.insert(c.text);
    terms.append(c.text);
  }

  if (terms.isEmpty()) return hotwordPreamble();
  return assemble(hotwordPreamble() + kHotwordLeadIn, terms, kHotwordPromptLimit);
}

}  // namespace vorlane
