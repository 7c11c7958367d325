#pragma once

// The word list behind the tokenizer and the tagger: lines of
// "word frequency tag" (the tag is optional), the format of the jieba
// dictionary that Debian's python3-jieba installs.
//
// Words are kept in one UTF-16 buffer and an open-addressing hash table
// whose slots point into it. Every proper prefix of a word has a slot too
// (flagged as a prefix only), so the tokenizer can stop extending a
// candidate as soon as no longer word can start with it.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vorlane {

class WordDictionary {
 public:
  // Where python3-jieba puts its dictionary on Debian.
  static constexpr const char* kDefaultPath = "/usr/lib/python3/dist-packages/jieba/dict.txt";

  // One hash-table slot: a word, a prefix of a word, or both.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;  // into the UTF-16 buffer
    double logProbability = 0;  // log(frequency / total); meaningful for words only
    std::uint16_t length = 0;   // UTF-16 units; 0 marks an empty slot
    std::uint8_t tag = 0;       // index into tagNames(); 0 = no tag
    std::uint8_t flags = 0;     // kWord | kPrefix

    bool isWord() const { return (flags & kWord) != 0; }
    bool isPrefix() const { return (flags & kPrefix) != 0; }
  };
  static constexpr std::uint8_t kWord = 1;
  static constexpr std::uint8_t kPrefix = 2;

  // Reads a dictionary file. Throws vorlane::Error ("WordDictionary.LoadError")
  // when the file cannot be read or a line has no valid frequency; the
  // message names the file and the line.
  static std::shared_ptr<const WordDictionary> load(const QString& path);
  // A dictionary without words: every character becomes a token of its own.
  static std::shared_ptr<const WordDictionary> empty();

  // The process-wide dictionary, loaded on first use (thread-safe) from
  // sharedPath(). When loading fails it logs a warning once and stands in an
  // empty dictionary, so text still tokenizes (one character per token).
  static std::shared_ptr<const WordDictionary> shared();
  // Chooses the file shared() loads. Only effective before the first call of
  // shared(); returns false (and changes nothing) afterwards. Tests use it to
  // run against a small dictionary of their own.
  static bool setSharedPath(const QString& path);
  static QString sharedPath();

  // Number of distinct words.
  int wordCount() const { return wordCount_; }
  // Sum of all frequencies (duplicates included, as the format's reference reader does).
  double totalFrequency() const { return total_; }
  // Log-probability of a character that starts no word: log(1 / total).
  double unknownLogProbability() const { return unknownLogProbability_; }
  // Longest word, in UTF-16 units.
  int maxWordLength() const { return maxLength_; }

  bool contains(QStringView word) const;
  // The tag of a word ("" when it has none or is not a word).
  std::string tagOf(QStringView word) const;
  const std::string& tagName(std::uint8_t tag) const { return tagNames_[tag]; }
  const std::vector<std::string>& tagNames() const { return tagNames_; }

  // Incremental lookup: hashStep over the units of a candidate, then find().
  static constexpr std::uint32_t kHashSeed = 2166136261u;
  static std::uint32_t hashStep(std::uint32_t h, char16_t unit) {
    return (h ^ static_cast<std::uint32_t>(unit)) * 16777619u;
  }
  // The slot of units[0, length) whose running hash is h, or null. Inline:
  // the tokenizer calls it a few times for every character of a text.
  const Slot* find(std::uint32_t h, const char16_t* units, int length) const {
    if (slots_.empty() || length <= 0) return nullptr;
    std::uint32_t i = slotIndex(h) & mask_;
    while (true) {
      const Slot& s = slots_[i];
      if (s.length == 0) return nullptr;
      if (s.hash == h && s.length == length) {
        // Words are a few units long: a plain loop beats a call to memcmp.
        const char16_t* word = units_.data() + s.offset;
        int k = 0;
        while (k < length && word[k] == units[k]) ++k;
        if (k == length) return &s;
      }
      i = (i + 1) & mask_;
    }
  }

  // Phrase entries of the jieba dictionary that glue a verb to its object
  // and so hide a word boundary the line breaking needs; they are kept as
  // prefixes only.
  static const std::vector<QString>& droppedPhrases();

  WordDictionary() = default;

 private:
  friend class WordDictionaryBuilder;

  // The table position of a running hash (FNV-1a's low bits are weak; mix
  // before masking).
  static std::uint32_t slotIndex(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
  }

  // Lookups land anywhere in a table of tens of megabytes: on 4 KiB pages
  // nearly each one also misses the address cache, so a large table asks the
  // system for 2 MiB pages.
  template <class T>
  struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) {}
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const { return true; }
  };

  std::vector<char16_t> units_;
  std::vector<Slot, LargePageAllocator<Slot>> slots_;
  std::uint32_t mask_ = 0;
  std::vector<std::string> tagNames_{std::string()};
  int wordCount_ = 0;
  int maxLength_ = 0;
  double total_ = 0;
  double unknownLogProbability_ = 0;
};

}  // namespace vorlane
