/*
 * Parses a word list into a hash table of words and their prefixes, and holds the one dictionary
 * the process shares. load() decodes the words into the UTF-16 buffer and collects offset, length,
 * tag and frequency of each line; once the buffer is complete, WordDictionaryBuilder::finish()
 * turns the lines into slots. The builder hashes with the same steps as the lookups, so find()
 * meets the slots it stored. shared() loads lazily under a mutex that also guards the path.
 */
#include "platform/language/word_dictionary.h"

#include "core/error.h"

#include <QFile>
#include <QLoggingCategory>

#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcLanguageDictionary, "vorlane.language")

namespace vorlane {

template <class T>
T* WordDictionary::LargePageAllocator<T>::allocate(std::size_t n) {
  constexpr std::size_t kLargePage = std::size_t(2) << 20;
  std::size_t bytes = n * sizeof(T);
  void* p = nullptr;
  if (bytes >= 2 * kLargePage) {
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 5
    // MiB becomes 6 MiB. Memory from either branch is released with std::free in deallocate().
    bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    p = std::aligned_alloc(kLargePage, bytes);
    // Advice before the first touch; without it the pages stay small.
    if (p != nullptr) madvise(p, bytes, MADV_HUGEPAGE);
  } else {
    // malloc(0) may return null, which the check below would take for a failed allocation, so at
    // least one byte is requested.
    p = std::malloc(std::max<std::size_t>(bytes, 1));
  }
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}
// The body of allocate() is visible only here, so the instantiation for Slot is emitted here for
// other users of the header to link against.
template struct WordDictionary::LargePageAllocator<WordDictionary::Slot>;

namespace {

// Must stay the same computation as a caller's running hash, kHashSeed followed by one hashStep()
// per unit, or find() would miss stored words.
std::uint32_t hashUnits(const char16_t* units, int length) {
  std::uint32_t h = WordDictionary::kHashSeed;
  for (int i = 0; i < length; ++i) h = WordDictionary::hashStep(h, units[i]);
  return h;
}

// Appends the UTF-8 bytes [p, end) as UTF-16 units; false on malformed input.
bool appendUtf8(const char* p, const char* end, std::vector<char16_t>& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  while (s < e) {
    const unsigned c = *s;
    char32_t cp;
    int extra;
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++s;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // The lead byte and its extra bytes must all fit: a three-byte form has extra = 2 and needs at
    // least 3 bytes left.
    if (e - s <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((s[i] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E4 B8 AD starts as 0x4, becomes 0x138 and ends as
      // 0x4E2D.
      cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Smallest code point allowed for each number of extra bytes. It rejects overlong forms such
    // as C0 80, which decodes to 0 although two bytes must give at least 0x80.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    s += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // Code points above 0xFFFF become a surrogate pair: 0x20000 leaves 0x10000 after the
      // subtraction and gives D840 DC00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Turns parsed lines into the final table.
class WordDictionaryBuilder {
 public:
  // One parsed line; offset and length select its word in the dictionary's UTF-16 buffer, so the
  // buffer may grow while lines are collected.
  struct Line {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint8_t tag;
    double frequency;
  };

  explicit WordDictionaryBuilder(WordDictionary& d) : d_(d) {}

  std::uint8_t tagIndex(std::string_view name) {
    if (name.empty()) return 0;
    auto it = tags_.find(std::string(name));
    if (it != tags_.end()) return it->second;
    // A slot stores the tag in one byte, so 255 is the highest index; further new names share
    // index 0, the empty name.
    if (d_.tagNames_.size() >= 256) return 0;  // more tags than the format ever uses
    const auto index = static_cast<std::uint8_t>(d_.tagNames_.size());
    d_.tagNames_.emplace_back(name);
    tags_.emplace(std::string(name), index);
    return index;
  }

  // Runs once, after the buffer holds every word. The order matters: dropped phrases lose their
  // word flag only after all lines have set theirs, and words are counted last.
  void finish(const std::vector<Line>& lines) {
    double total = 0;
    for (const Line& l : lines) total += l.frequency;
    // Without any positive frequency the total becomes 1, so the logarithm below is 0 rather than
    // minus infinity.
    if (total <= 0) total = 1;
    d_.total_ = total;
    const double logTotal = std::log(total);
    d_.unknownLogProbability_ = -logTotal;

    // The capacity stays a power of two because mask_ is capacity - 1. With 100 lines the loop
    // stops at 256, the first power of two not below 200.
    std::size_t capacity = 16;
    while (capacity < lines.size() * 2) capacity <<= 1;
    resize(capacity);

    for (const Line& l : lines) {
      WordDictionary::Slot& s = insert(l.offset, l.length);
      if (l.frequency > 0) {
        // A later line for the same word replaces the earlier one.
        s.flags |= WordDictionary::kWord;
        s.logProbability = std::log(l.frequency) - logTotal;
        s.tag = l.tag;
      } else {
        // A word of frequency 0 is never chosen; it only keeps its prefixes.
        s.flags &= static_cast<std::uint8_t>(~WordDictionary::kWord);
        s.flags |= WordDictionary::kPrefix;
      }
      if (l.length > d_.maxLength_) d_.maxLength_ = l.length;
    }
    for (const Line& l : lines) {
      // For ABC this flags A and AB. The tokenizer stops at the first missing slot, so a gap here
      // would hide the longer word. The flag is set at once because the next insert() may move the
      // slots.
      for (std::uint16_t n = 1; n < l.length; ++n) insert(l.offset, n).flags |= WordDictionary::kPrefix;
    }
    for (const QString& phrase : WordDictionary::droppedPhrases()) {
      const auto* units = reinterpret_cast<const char16_t*>(phrase.constData());
      const int n = static_cast<int>(phrase.size());
      if (auto* s = const_cast<WordDictionary::Slot*>(d_.find(hashUnits(units, n), units, n))) {
        // The prefix flag and the slot stay, so longer words that begin with the phrase can still
        // be reached.
        s->flags = static_cast<std::uint8_t>((s->flags & ~WordDictionary::kWord) | WordDictionary::kPrefix);
      }
    }
    int words = 0;
    for (const auto& s : d_.slots_) words += (s.length != 0 && s.isWord()) ? 1 : 0;
    d_.wordCount_ = words;
  }

 private:
  // Rebuilds the table at a new power-of-two capacity. Stored entries are distinct and carry their
  // hash, so they are placed by probing alone, without comparing units. References to slots from
  // before the call are invalid afterwards.
  void resize(std::size_t capacity) {
    decltype(d_.slots_) old;
    old.swap(d_.slots_);
    d_.slots_.assign(capacity, WordDictionary::Slot{});
    d_.mask_ = static_cast<std::uint32_t>(capacity - 1);
    used_ = 0;
    for (const auto& s : old) {
      if (s.length == 0) continue;
      std::uint32_t i = WordDictionary::slotIndex(s.hash) & d_.mask_;
      while (d_.slots_[i].length != 0) i = (i + 1) & d_.mask_;
      d_.slots_[i] = s;
      ++used_;
    }
  }

  // Returns the slot of the word or prefix at offset, creating one without flags when it is new.
  // The reference holds only until the next insert(), which may resize the table.
  WordDictionary::Slot& insert(std::uint32_t offset, std::uint16_t length) {
    // Keeps the table at most 70% full: 16 slots hold up to 11 entries. This leaves empty slots,
    // which the probing loops here and in find() need in order to stop.
    if ((used_ + 1) * 10 > d_.slots_.size() * 7) resize(d_.slots_.size() * 2);
    const char16_t* units = d_.units_.data() + offset;
    const std::uint32_t h = hashUnits(units, length);
    std::uint32_t i = WordDictionary::slotIndex(h) & d_.mask_;
    while (true) {
      WordDictionary::Slot& s = d_.slots_[i];
      if (s.length == 0) {
        s.hash = h;
        s.offset = offset;
        s.length = length;
        ++used_;
        return s;
      }
      // Equal hashes can belong to different words, so the units are compared before a slot is
      // reused.
      if (s.hash == h && s.length == length &&
          std::memcmp(d_.units_.data() + s.offset, units, length * sizeof(char16_t)) == 0) {
        return s;
      }
      i = (i + 1) & d_.mask_;
    }
  }

  WordDictionary& d_;
  std::unordered_map<std::string, std::uint8_t> tags_;
  std::size_t used_ = 0;
};

bool WordDictionary::contains(QStringView word) const {
  const auto* units = reinterpret_cast<const char16_t*>(word.utf16());
  const int n = static_cast<int>(word.size());
  const Slot* s = find(hashUnits(units, n), units, n);
  // A prefix has a slot too, so finding one is not enough. An empty word finds none.
  return s != nullptr && s->isWord();
}

std::string WordDictionary::tagOf(QStringView word) const {
  const auto* units = reinterpret_cast<const char16_t*>(word.utf16());
  const int n = static_cast<int>(word.size());
  const Slot* s = find(hashUnits(units, n), units, n);
  // Both a missing word and a word without a tag give an empty string.
  return (s != nullptr && s->isWord()) ? tagNames_[s->tag] : std::string();
}

std::shared_ptr<const WordDictionary> WordDictionary::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw Error("WordDictionary.LoadError", "unreadable",
                QStringLiteral("无法读取词典文件：%1（%2）").arg(path, file.errorString()));
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw Error("WordDictionary.LoadError", "unreadable",
                QStringLiteral("无法读取词典文件：%1（%2）").arg(path, file.errorString()));
  }

  auto dictionary = std::make_shared<WordDictionary>();
  WordDictionaryBuilder builder(*dictionary);
  std::vector<WordDictionaryBuilder::Line> lines;
  // Sizes estimated from the byte count to save reallocations; a wrong estimate costs only memory
  // or time.
  lines.reserve(static_cast<std::size_t>(bytes.size() / 14) + 16);
  dictionary->units_.reserve(static_cast<std::size_t>(bytes.size() / 4) + 16);

  const char* p = bytes.constData();
  const char* const end = p + bytes.size();
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first word.
  if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  int lineNumber = 0;
  // Captures by reference, so the message carries the number of the line being read when it is
  // called.
  auto invalid = [&](const char* why) {
    return Error("WordDictionary.LoadError", "invalidLine",
                 QStringLiteral("词典文件 %1 第 %2 行无效：%3").arg(path).arg(lineNumber).arg(QLatin1String(why)));
  };
  while (p < end) {
    ++lineNumber;
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (eol == nullptr) eol = end;
    const char* lineEnd = eol;
    if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
    const char* q = p;
    // Moves on before parsing, so that a blank line can simply continue. A last line without a
    // newline puts p past end, which finishes the loop.
    p = eol + 1;

    while (q < lineEnd && isBlank(*q)) ++q;
    if (q == lineEnd) continue;  // blank line
    const char* wordBegin = q;
    while (q < lineEnd && !isBlank(*q)) ++q;
    const char* wordEnd = q;
    while (q < lineEnd && isBlank(*q)) ++q;
    const char* freqBegin = q;
    while (q < lineEnd && !isBlank(*q)) ++q;
    const char* freqEnd = q;
    while (q < lineEnd && isBlank(*q)) ++q;
    const char* tagBegin = q;
    while (q < lineEnd && !isBlank(*q)) ++q;
    const char* tagEnd = q;

    if (freqBegin == freqEnd) throw invalid("缺少词频");
    double frequency = 0;
    const auto parsed = std::from_chars(freqBegin, freqEnd, frequency);
    // The whole field must be a number, so 12x fails on the end pointer. The negated comparison
    // also catches NaN.
    if (parsed.ec != std::errc() || parsed.ptr != freqEnd || !(frequency >= 0) || !std::isfinite(frequency)) {
      throw invalid("词频不是非负数");
    }
    const auto offset = static_cast<std::uint32_t>(dictionary->units_.size());
    if (!appendUtf8(wordBegin, wordEnd, dictionary->units_)) throw invalid("不是有效的 UTF-8");
    const std::size_t length = dictionary->units_.size() - offset;
    // Slot and Line keep the length in 16 bits; a longer word would be cut short silently by the
    // cast below.
    if (length > 0xFFFF) throw invalid("词条过长");
    lines.push_back({offset, static_cast<std::uint16_t>(length),
                     builder.tagIndex(std::string_view(tagBegin, static_cast<std::size_t>(tagEnd - tagBegin))),
                     frequency});
  }
  builder.finish(lines);
  return dictionary;
}

std::shared_ptr<const WordDictionary> WordDictionary::empty() {
  static const std::shared_ptr<const WordDictionary> instance = [] {
    auto d = std::make_shared<WordDictionary>();
    // Finishing without lines still sets up 16 empty slots and a total of 1; the longest word
    // stays 0, so the tokenizer looks nothing up.
    WordDictionaryBuilder(*d).finish({});
    return d;
  }();
  return instance;
}

namespace {

struct SharedState {
  std::mutex mutex;
  QString path = QString::fromLatin1(WordDictionary::kDefaultPath);
  std::shared_ptr<const WordDictionary> dictionary;
};

SharedState& sharedState() {
  static SharedState state;
  return state;
}

}  // namespace

std::shared_ptr<const WordDictionary> WordDictionary::shared() {
  SharedState& s = sharedState();
  // Held during the load as well, so threads that arrive together wait and the file is read once.
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.dictionary) {
    try {
      s.dictionary = load(s.path);
    } catch (const Error& e) {
      qCWarning(lcLanguageDictionary).noquote()
          << "word dictionary unavailable, falling back to one character per word:" << e.message();
      // The empty dictionary is stored like a loaded one, so later calls neither retry the file
      // nor warn again.
      s.dictionary = empty();
    }
  }
  return s.dictionary;
}

bool WordDictionary::setSharedPath(const QString& path) {
  SharedState& s = sharedState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Once a dictionary is in place, a new path could no longer have any effect.
  if (s.dictionary) return false;
  s.path = path;
  return true;
}

QString WordDictionary::sharedPath() {
  SharedState& s = sharedState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.path;
}

const std::vector<QString>& WordDictionary::droppedPhrases() {
  // Each is a verb followed by its object (or a fixed verb phrase) that the
  // line breaker must be able to cut between; keeping them as single words
  // would also hide the verb from the tagger.
  static const std::vector<QString> phrases = {
      QStringLiteral("面对现实"), QStringLiteral("解决问题"), QStringLiteral("创造条件"),
      QStringLiteral("发生变化"), QStringLiteral("降低成本"), QStringLiteral("发现错误"),
      QStringLiteral("发出声音"), QStringLiteral("建立联系"), QStringLiteral("保持联系"),
      QStringLiteral("争取时间"), QStringLiteral("交换意见"), QStringLiteral("作出贡献"),
      QStringLiteral("作出反应"), QStringLiteral("具备条件"), QStringLiteral("符合条件"),
      QStringLiteral("符合规定"), QStringLiteral("满足用户"), QStringLiteral("出席会议"),
      QStringLiteral("主持会议"), QStringLiteral("举办活动"), QStringLiteral("举行仪式"),
      QStringLiteral("创造财富"), QStringLiteral("提供数据"), QStringLiteral("毫无办法"),
      QStringLiteral("毫无道理"),
  };
  return phrases;
}

}  // namespace vorlane
