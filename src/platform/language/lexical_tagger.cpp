/*
 * Assigns a lexical class or a name type to the words that the tokenizer finds in a text, working
 * mainly from each word's dictionary tag. For classes, hand corrections for whole words come
 * before the general mapping from tag to class. Name types take a separate path: the tag proposes
 * a name, the word lists can veto it, and adjoining personal names may then be merged. Substrings
 * answers the class question for many ranges of one text, keeping one lattice and a memo of word
 * classes between calls. Its result buffer is shared by those calls, so one object must not be
 * used from two threads at once.
 */
#include "platform/language/lexical_tagger.h"

#include "platform/language/word_tokenizer_lattice.h"

#include <QHash>
#include <QSet>

#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace vorlane {

namespace {

// Words whose dictionary tags are wrong for how they are used in speech:
// closed-class words (很 and 每 carry the catch-all morpheme tag zg, 连 a name
// tag, 可以 a conjunction tag, ...), units that follow numbers (年, 月, 号 are
// tagged as numerals) and the most frequent single characters tagged zg.
// Reviewed by hand; keep it short.
const QHash<QString, LexicalClass>& wordCorrections() {
  // Filled by the lambda on the first call; initialisation of a local static is thread-safe, and
  // the table is only read afterwards.
  static const QHash<QString, LexicalClass> table = [] {
    QHash<QString, LexicalClass> t;
    // QHash::insert replaces the value of an equal key, so a word listed under two classes would
    // end up with the class of the later call.
    auto add = [&t](LexicalClass c, std::initializer_list<const char16_t*> words) {
      for (const char16_t* w : words) t.insert(QString::fromUtf16(w), c);
    };
    add(LexicalClass::adverb, {u"很", u"较", u"仍", u"甚", u"稍", u"别", u"往往", u"本来", u"其次", u"一起", u"正在"});
    add(LexicalClass::determiner, {u"每", u"此", u"这", u"那", u"各", u"某", u"该", u"本", u"另", u"诸", u"所有",
                                   u"任何", u"其他", u"其它"});
    add(LexicalClass::preposition, {u"将", u"连", u"当", u"往"});
    add(LexicalClass::verb, {u"可以", u"下来", u"下去", u"过来", u"行", u"穿", u"掉", u"论", u"选", u"奔", u"响",
                             u"升", u"叹", u"失", u"寻", u"呼", u"止", u"挡", u"丢", u"护", u"曰"});
    add(LexicalClass::noun, {u"县", u"车", u"物", u"土", u"村", u"员", u"厂", u"孙", u"组", u"毒", u"汗", u"罪",
                             u"糖", u"鸟", u"园", u"今", u"周", u"刘"});
    add(LexicalClass::adjective, {u"够"});
    add(LexicalClass::particle, {u"啊", u"所"});
    add(LexicalClass::pronoun, {u"您", u"大家"});
    add(LexicalClass::conjunction, {u"虽", u"且"});
    add(LexicalClass::interjection, {u"哈", u"哦"});
    add(LexicalClass::classifier, {u"件", u"种", u"条", u"部", u"年", u"月", u"日", u"号", u"点", u"秒", u"岁", u"元",
                                   u"块", u"度", u"轮"});
    add(LexicalClass::number, {u"百"});
    add(LexicalClass::otherWord, {u"内"});
    return t;
  }();
  return table;
}

// Everyday words that the dictionary tags as names; they are not offered
// as names (they stay nouns, verbs, ... in the lexical scheme).
const QSet<QString>& notNames() {
  // Only nameTokens consults this set. Adding a word here takes away its name type but leaves its
  // lexical class as it was.
  static const QSet<QString> set = [] {
    QSet<QString> s;
    for (const char16_t* w : {
             u"明白", u"武功", u"文明", u"小姐", u"和尚", u"王朝", u"阳光", u"陆军", u"道德", u"卫星", u"雷达", u"太后", u"荣誉",
             u"古老", u"丘陵", u"言语", u"冷笑", u"武林", u"明星", u"宫殿", u"光荣", u"权威", u"老太太", u"师傅", u"侍卫", u"维生素",
             u"帝王", u"封锁", u"宣言", u"胡同", u"玉米", u"师兄", u"顾问", u"花岗岩", u"王爷", u"智慧", u"贡献者", u"王公", u"白雪",
             u"高峰", u"齐声", u"祖先", u"文武", u"石英", u"友谊", u"侍郎", u"师哥", u"高潮", u"英勇", u"齐全", u"黄金周", u"立法权",
             u"洪水", u"顾客", u"公正", u"凤凰", u"辛勤", u"米粉", u"古建筑", u"玉石", u"寻思", u"胡子", u"王府", u"青少年", u"光辉",
             u"叶子", u"安静", u"祖宗", u"保健", u"谢谢", u"宝贝", u"白领", u"老公", u"皇太后", u"红旗", u"大展宏图", u"子孙", u"宝贵",
             u"康复", u"鱼雷", u"沙滩", u"师范", u"诸如", u"梅花", u"伯伯", u"吉祥", u"范畴", u"相公", u"周转", u"诸侯", u"小姑娘",
             u"元帅", u"孙子", u"雪山", u"宝剑", u"老汉", u"宁可", u"修正", u"比武", u"凌辱", u"子宫", u"大侠", u"高明", u"陈述",
             u"荣获", u"老夫", u"丛林", u"独立思考", u"二人", u"令人", u"登基", u"崇拜", u"大王", u"多谢", u"崇高", u"保姆", u"豪杰",
             u"天王", u"崇尚", u"威武", u"克拉", u"约莫", u"家里人", u"休克", u"多达", u"默契", u"托人", u"新奇", u"恩人", u"宜人",
             u"纳米", u"始祖", u"圣贤", u"称王", u"彼岸", u"勒索", u"拜佛", u"旭日", u"换人", u"施舍", u"丽人", u"入世", u"在世",
             u"瓦斯", u"灵芝", u"摩托", u"拜托", u"海洛因", u"凉亭", u"路基", u"荷尔蒙", u"夸赞", u"盖世", u"割舍", u"永世", u"切莫",
             u"摩登", u"昭雪", u"撒野", u"育人", u"长鸣", u"界内", u"比特", u"胡说", u"祥和", u"高高的", u"庄稼人", u"庄稼汉", u"老成",
             u"贞洁", u"鸣叫声", u"额前", u"放洋", u"城市", u"东西", u"平原", u"外国", u"爱国", u"南北", u"英雄", u"朝廷", u"太阳",
             u"哥哥", u"海洋", u"湖泊", u"大桥", u"高原", u"上市", u"美丽", u"山区", u"江湖", u"大街", u"王国", u"开国", u"共和国",
             u"城镇", u"京城", u"阿哥", u"庆典", u"南路", u"深度", u"山脉", u"回国", u"治安", u"大国", u"新鲜", u"古城", u"海峡",
             u"河口", u"冰川", u"长度", u"山水", u"长大", u"琉璃瓦", u"莫非", u"普及", u"商城", u"内河", u"古典", u"阴阳", u"江山",
             u"高山", u"大海", u"山坡", u"河谷", u"上马", u"太平", u"福利", u"日志", u"云集", u"青春", u"山河", u"神圣", u"桥头堡",
             u"中路", u"新建", u"河水", u"中断", u"山洞", u"都城", u"关联", u"海湾", u"上半场", u"湖水", u"广义", u"上山", u"兴国",
             u"南门", u"新城", u"海关", u"江水", u"建国",
         }) {
      s.insert(QString::fromUtf16(w));
    }
    return s;
  }();
  return set;
}

// A demonstrative or quantifier followed by a measure word (这个, 那些,
// 每次, 各种, 某位, ...) works as a determiner, unlike 这样, 这里 or 那么.
bool isDemonstrativeWithMeasure(const QString& word) {
  static const QString heads = QStringLiteral("这那哪每各某");
  static const QString measures =
      QStringLiteral("个些种类位件场份条点回部帮根辆次项本家笔块段张股款期幅局双间栋支篇盒届片批套名只台门");
  // The size test must come first, because at(1) needs a second character. Only the first two
  // characters are examined: 这个 passes through 这 and 个, while 这样 fails because 样 is not among the
  // measures.
  return word.size() >= 2 && heads.contains(word.at(0)) && measures.contains(word.at(1));
}

// Must accept the same tags as nameTypeOfDictionaryTag: a tag added only here would still give no
// name type, and one added only there would never reach it from nameTokens.
bool isNameTag(std::string_view tag) { return tag == "nr" || tag == "nrt" || tag == "nrfg" || tag == "ns" || tag == "nt"; }

// Tags are compared whole, not by first letter, so another noun tag such as "n" or "nz" gives no
// name type.
std::optional<NameType> nameTypeOfDictionaryTag(std::string_view tag) {
  if (tag == "nr" || tag == "nrt" || tag == "nrfg") return NameType::personalName;
  if (tag == "ns") return NameType::placeName;
  if (tag == "nt") return NameType::organizationName;
  return std::nullopt;
}

}  // namespace

LexicalTagger::LexicalTagger() = default;

LexicalTagger::LexicalTagger(std::shared_ptr<const WordDictionary> dictionary) : tokenizer_(std::move(dictionary)) {}

// Replaces only the tokenizer of a default tagger. Substrings made from the result use the same
// task words, since they take them from this tokenizer.
LexicalTagger LexicalTagger::withTaskWords() {
  LexicalTagger t;
  t.tokenizer_ = WordTokenizer::withTaskWords();
  return t;
}

// Whole tags are tested before the first letter decides. The order matters: by first letter alone
// "zg" would become an adjective, "rz" a pronoun and "eng" an interjection. Longer tags otherwise
// follow their first letter, so "vn" gives verb and "nr" gives noun.
LexicalClass LexicalTagger::classOfDictionaryTag(std::string_view tag) {
  // Calling front() on an empty view is undefined, so the empty tag has to leave before the
  // switch.
  if (tag.empty()) return LexicalClass::otherWord;
  // Morpheme tags (ng, vg, ag, ...) follow their class; zg is the
  // dictionary's catch-all for single characters and says nothing.
  if (tag == "zg") return LexicalClass::otherWord;
  if (tag == "rz") return LexicalClass::determiner;
  if (tag == "eng") return LexicalClass::noun;
  switch (tag.front()) {
    case 'n':
    case 's':  // place words (心中, 国内)
    case 't':  // time words (今天, 现在)
    case 'j':  // abbreviations
      return LexicalClass::noun;
    case 'v': return LexicalClass::verb;
    case 'a':
    case 'b':  // distinguishing words (主要, 大型)
    case 'z':  // state words (悄悄, 雪白)
      return LexicalClass::adjective;
    case 'd': return LexicalClass::adverb;
    case 'r': return LexicalClass::pronoun;
    case 'm': return LexicalClass::number;
    case 'q': return LexicalClass::classifier;
    case 'p': return LexicalClass::preposition;
    case 'c': return LexicalClass::conjunction;
    case 'u':
    case 'y':
      return LexicalClass::particle;
    case 'i':
    case 'l':  // fixed expressions (事实上, 差不多)
      return LexicalClass::idiom;
    case 'e':
    case 'o':  // onomatopoeia
      return LexicalClass::interjection;
    default:  // f (locatives 上, 中), g, h, k, x
      return LexicalClass::otherWord;
  }
}

// The tag is read only for dictionary words, so callers may pass 0 for the other origins. For an
// unknown character the word must not be empty, because its first unit is inspected.
LexicalClass LexicalTagger::classOf(WordTokenizer::Origin origin, std::uint8_t tag, const QString& word) const {
  switch (origin) {
    case WordTokenizer::Origin::dictionaryWord: {
      const std::string& name = tokenizer_.dictionary().tagName(tag);
      const auto& corrections = wordCorrections();
      // The lookup uses the whole word and wins over everything below. With the numeral tag "m", 年
      // would map to number; its entry makes it a classifier.
      auto it = corrections.constFind(word);
      if (it != corrections.constEnd()) return it.value();
      // Without this test 这个 would be a pronoun when tagged "r", or a number when tagged "mq", by
      // the first letter of the tag.
      if ((name == "r" || name == "mq") && isDemonstrativeWithMeasure(word)) return LexicalClass::determiner;
      return classOfDictionaryTag(name);
    }
    case WordTokenizer::Origin::letterRun: return LexicalClass::noun;
    case WordTokenizer::Origin::digitRun: return LexicalClass::number;
    // QChar::isNumber covers more than decimal digits, so ½ counts as a number. For a character
    // stored as a surrogate pair, at(0) is only the high surrogate, which is no number, and the
    // result is otherWord.
    case WordTokenizer::Origin::unknownCharacter: return word.at(0).isNumber() ? LexicalClass::number : LexicalClass::otherWord;
  }
  return LexicalClass::otherWord;
}

std::vector<LexicalTagger::LexicalToken> LexicalTagger::lexicalClasses(const QString& text) const {
  std::vector<WordTokenizer::Segment> segments = tokenizer_.segments(text);
  std::vector<LexicalToken> out;
  out.reserve(segments.size());
  for (WordTokenizer::Segment& s : segments) {
    // The class has to be found before the next statement moves the token, and its text with it,
    // out of the segment.
    const LexicalClass c = classOf(s.origin, s.tag, s.token.text);
    out.push_back({std::move(s.token), c});
  }
  return out;
}

// The tagger is held by reference, so it must outlive the Substrings object. The two vectors are
// members so that their storage can be reused from one range to the next.
struct LexicalTagger::Substrings::State {
  const LexicalTagger& tagger;
  WordTokenizer::Lattice lattice;
  std::vector<WordTokenizer::Lattice::Piece> pieces;
  std::vector<Word> words;
  // A dictionary word's class depends on the word alone.
  std::unordered_map<const WordDictionary::Slot*, LexicalClass> wordClasses;
};

LexicalTagger::Substrings::Substrings(const LexicalTagger& tagger, const QString& text)
    : state_(new State{tagger, WordTokenizer::Lattice(tagger.tokenizer_.dictionary(), text, tagger.tokenizer_.taskWords()), {}, {}, {}}) {}

LexicalTagger::Substrings::~Substrings() = default;

// When this is false lexicalClasses returns an empty list, so a caller that must tell that case
// from a range without words has to ask here.
bool LexicalTagger::Substrings::available() const { return state_->lattice.unitPerCharacter(); }

// The returned reference points to the buffer in the state, which the next call clears; a caller
// that compares two ranges must copy the first result.
const std::vector<LexicalTagger::Substrings::Word>& LexicalTagger::Substrings::lexicalClasses(int from, int to) {
  State& s = *state_;
  s.words.clear();
  if (!available()) return s.words;
  s.lattice.route(from, to, s.pieces);
  const QString& text = s.lattice.text();
  for (const WordTokenizer::Lattice::Piece& p : s.pieces) {
    LexicalClass c;
    if (p.origin == WordTokenizer::Origin::dictionaryWord) {
      // The memo is keyed by the address of the dictionary slot, so a word met again, in this
      // range or a later one, needs neither a copied substring nor another correction lookup. This
      // relies on slots staying in place while the object lives.
      auto it = s.wordClasses.find(p.slot);
      if (it == s.wordClasses.end()) {
        it = s.wordClasses.emplace(p.slot, s.tagger.classOf(p.origin, p.slot->tag, text.mid(p.start, p.end - p.start)))
                 .first;
      }
      c = it->second;
    } else {
      // One unit of text is enough: classOf ignores the word for letter and digit runs and looks
      // only at its first unit for an unknown character.
      c = s.tagger.classOf(p.origin, 0, text.mid(p.start, 1));
    }
    // Positions count from the start of the lattice's text, not from the start of the range. A
    // piece from 3 to 5 is stored with start 3 and length 2.
    s.words.push_back({p.start, p.end - p.start, c});
  }
  return s.words;
}

// Returns one entry for each segment, in order, and leaves the tag empty where the segment is not
// a name, so callers still see the whole segmentation.
std::vector<LexicalTagger::NameToken> LexicalTagger::nameTokens(const QString& text, bool withTexts) const {
  std::vector<WordTokenizer::Segment> segments = tokenizer_.segments(text, withTexts);
  std::vector<NameToken> out;
  out.reserve(segments.size());
  const WordDictionary& dict = tokenizer_.dictionary();
  for (WordTokenizer::Segment& s : segments) {
    std::optional<NameType> name;
    // A one-character word never becomes a name here, even if the dictionary gives it a name tag.
    if (s.origin == WordTokenizer::Origin::dictionaryWord && s.token.length >= 2) {
      const std::string& tag = dict.tagName(s.tag);
      // Testing the tag first means that, without texts, a substring is copied only for words that
      // could be names.
      if (isNameTag(tag)) {
        // QString::mid counts UTF-16 units, hence the utf16 fields rather than start and length.
        const QString word = withTexts ? s.token.text : text.mid(s.token.utf16Start, s.token.utf16Length);
        // Either list is enough to reject the name: 明白 is stopped by the first and 大家 by the
        // second, whatever name tag they carry. A corrected word's tag is not relied on for names
        // either.
        if (!notNames().contains(word) && !wordCorrections().contains(word)) name = nameTypeOfDictionaryTag(tag);
      }
    }
    NameToken& token = out.emplace_back();
    // Moved only now, because the name test above still needs the token's length, offsets and
    // text.
    token.token = std::move(s.token);
    token.tag = name;
  }
  return out;
}

// Folds each run of touching personal names into its first token, from left to right. Tokens at 0
// and 2, both of length 2, become one at 0 with length 4, and a third personal name starting at 4
// then joins as well. Place and organisation names pass through unmerged.
std::vector<LexicalTagger::NameToken> LexicalTagger::joiningNames(std::vector<NameToken> tokens) {
  std::vector<NameToken> out;
  out.reserve(tokens.size());
  for (NameToken& t : tokens) {
    // Both the character position and the UTF-16 position must continue exactly, so a gap between
    // two names keeps them apart. An untagged token between them does too, since only the last
    // output entry is compared.
    if (t.tag == NameType::personalName && !out.empty() && out.back().tag == NameType::personalName &&
        out.back().token.end() == t.token.start &&
        out.back().token.utf16Start + out.back().token.utf16Length == t.token.utf16Start) {
      // Both lengths must grow together, as the next token is compared with the new end in each
      // unit.
      WordTokenizer::Token& previous = out.back().token;
      previous.length += t.token.length;
      previous.utf16Length += t.token.utf16Length;
      previous.text += t.token.text;
      continue;
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Texts are requested in either mode, so that joining can concatenate them into the text of the
// merged name.
std::vector<LexicalTagger::NameToken> LexicalTagger::nameTypes(const QString& text, bool joinNames) const {
  std::vector<NameToken> tokens = nameTokens(text, true);
  return joinNames ? joiningNames(std::move(tokens)) : tokens;
}

// For callers that need only positions and types. Adjoining personal names stay separate entries
// here, because joiningNames is not applied.
std::vector<LexicalTagger::NameToken> LexicalTagger::nameTypeRanges(const QString& text) const {
  return nameTokens(text, false);
}

}  // namespace vorlane
