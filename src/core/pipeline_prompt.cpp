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

const QString kLatinTermPattern = QStringLiteral("[A-Za-z][A-Za-z0-9][A-Za-z0-9+._-]{0,30}");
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

// The lexicon list: trimmed, 2 to 32 characters, first occurrence only.
class TermList {
 public:
  void add(const QString& candidate) {
    const QString term = TextUtil::strip(candidate);
    const int length = characterCount(term);
    if (length < kMinTermLength || length > kMaxTermLength || seen_.contains(term)) return;
    seen_.insert(term);
    terms_.append(term);
  }
  const QStringList& terms() const { return terms_; }

 private:
  QStringList terms_;
  QSet<QString> seen_;
};

// Appends "term、" while the prompt stays below `limit` characters, then
// closes it with "。" in place of the last separator.
QString assemble(QString prompt, const QStringList& terms, int limit) {
  for (const QString& term : terms) {
    const QString attempt = prompt + term + kTermSeparator;
    if (characterCount(attempt) >= limit) break;
    prompt = attempt;
  }
  if (prompt.endsWith(kTermSeparator)) prompt.replace(prompt.size() - kTermSeparator.size(), kTermSeparator.size(), kClosingMark);
  return prompt;
}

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

// The lexicon list of a text in prompt order; the first `named` terms are
// the text's titles, names and Latin words, the rest its frequent words.
struct LexiconTerms {
  QStringList terms;
  qsizetype named = 0;
};

LexiconTerms lexiconTerms(const QString& text) {
  TermList list;
  for (const QString& pattern : markedTermPatterns()) {
    for (const QString& term : matches(text, pattern)) list.add(term);
  }

  qsizetype named = list.terms().size();
  const QString cleaned = ScriptReader::clean(text);
  if (!cleaned.isEmpty()) {
    // One segmentation serves the names and the word counts; the words are
    // read as slices of the text, so a long text costs no string per word.
    std::vector<LexicalTagger::NameToken> words = LexicalTagger().nameTypeRanges(cleaned);
    const auto slice = [&](const WordTokenizer::Token& token) {
      return QStringView(cleaned).mid(token.utf16Start, token.utf16Length);
    };

    struct Frequency {
      QString word;
      int count = 0;
      int length = 0;
      int firstOffset = 0;
    };
    std::vector<Frequency> frequencies;
    // The entry of each word seen, or kStopWord.
    constexpr std::size_t kStopWord = static_cast<std::size_t>(-1);
    QHash<QStringView, std::size_t> index;
    for (const auto& entry : words) {
      const WordTokenizer::Token& token = entry.token;
      if (token.length < 2 || token.length > 8) continue;
      const QStringView word = slice(token);
      if (!TextUtil::containsCJK(word)) continue;
      auto it = index.find(word);
      if (it == index.end()) {
        QString owned = word.toString();
        if (promptStopWords().contains(owned)) {
          index.insert(word, kStopWord);
        } else {
          index.insert(word, frequencies.size());
          frequencies.push_back({std::move(owned), 1, token.length, token.start});
        }
      } else if (*it != kStopWord) {
        ++frequencies[*it].count;
      }
    }

    // The list takes names, then Latin terms, then the frequent words.
    for (const auto& name : LexicalTagger::joiningNames(std::move(words))) {
      forwardNamedEntityTag(name.tag, slice(name.token), [&](const QString& term) { list.add(term); });
    }
    for (const QString& term : matches(cleaned, kLatinTermPattern)) list.add(term);
    named = list.terms().size();

    std::vector<Frequency> frequent;
    std::copy_if(frequencies.begin(), frequencies.end(), std::back_inserter(frequent),
                 [](const Frequency& f) { return f.count >= 2; });
    std::sort(frequent.begin(), frequent.end(), [](const Frequency& a, const Frequency& b) {
      if (a.count != b.count) return a.count > b.count;
      if (a.length != b.length) return a.length > b.length;
      return a.firstOffset < b.firstOffset;
    });
    for (const Frequency& f : frequent) list.add(f.word);
  }

  return {list.terms(), named};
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

QString Pipeline::buildPrompt(const QString& text) {
  return assemble(lexiconPreamble(), lexiconTerms(text).terms, kLexiconPromptLimit);
}

QStringList Pipeline::glossaryTerms(const QString& text) { return promptTerms(buildPrompt(text)); }

QStringList Pipeline::namedTerms(const QString& text) {
  const LexiconTerms lexicon = lexiconTerms(text);
  // The prompt may split a named term at "、"; its pieces stay named.
  QSet<QString> named;
  for (qsizetype i = 0; i < lexicon.named; ++i)
    for (const QString& piece : lexicon.terms[i].split(kTermSeparator, Qt::SkipEmptyParts)) named.insert(piece);
  QStringList terms = promptTerms(assemble(lexiconPreamble(), lexicon.terms, kLexiconPromptLimit));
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
