#pragma once

// Lexical classes and name types of the words of a text, from the tags of
// the dictionary the tokenizer uses.
//
// Lexical classes: the dictionary's tags mapped to LexicalClass, corrected by
// a small table for closed-class words whose dictionary tags are unreliable
// (很, 每, 此, 将, 连, 可以, 别, ...). Names are nouns in this scheme.
//
// Name types: only dictionary entries are names (personal names tagged
// nr/nrt/nrfg, places ns, organisations nt), of at least two characters and
// not on a list of everyday words the dictionary mislabels as names (明白,
// 东西, 城市, ...). Unknown words are never guessed, so a personal name that
// is not in the dictionary (张伟) gets no name type.
//
// Both schemes skip punctuation and whitespace, as the tokenizer does. A
// tagger is immutable and may be shared between threads.

#include "platform/language/lexical_class.h"
#include "platform/language/name_type.h"
#include "platform/language/word_tokenizer.h"

#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlane {

class LexicalTagger {
 public:
  struct LexicalToken {
    WordTokenizer::Token token;
    LexicalClass tag = LexicalClass::otherWord;
    bool operator==(const LexicalToken&) const = default;
  };
  struct NameToken {
    WordTokenizer::Token token;
    std::optional<NameType> tag;  // none for words that are not names
    bool operator==(const NameToken&) const = default;
  };

  // Over the process-wide dictionary (WordDictionary::shared()).
  LexicalTagger();
  explicit LexicalTagger(std::shared_ptr<const WordDictionary> dictionary);
  // Over WordTokenizer::withTaskWords(): a task word is one word, a noun
  // unless the dictionary tags it.
  static LexicalTagger withTaskWords();

  // Every word of the text with its class, in text order. Words the
  // dictionary does not know are otherWord; letter runs (iPhone) are nouns
  // and digit runs numbers.
  std::vector<LexicalToken> lexicalClasses(const QString& text) const;

  // Every word of the text with its name type, in text order. With
  // joinNames, adjacent personal-name words (a family name and a given name
  // listed separately) become one token.
  std::vector<NameToken> nameTypes(const QString& text, bool joinNames = false) const;
  // nameTypes(text) without the tokens' texts: each text is left empty and
  // the token's UTF-16 range slices it from the text. For passes over every
  // word of a long text that read few of them.
  std::vector<NameToken> nameTypeRanges(const QString& text) const;
  // Adjacent personal-name tokens joined into one, as nameTypes(text, true)
  // gives them from the tokens of nameTypes(text) (or nameTypeRanges(text)).
  static std::vector<NameToken> joiningNames(std::vector<NameToken> tokens);

  // The class a dictionary tag maps to, before the word corrections.
  static LexicalClass classOfDictionaryTag(std::string_view tag);

  const WordTokenizer& tokenizer() const { return tokenizer_; }

  // The lexical classes of many substrings of one text, each exactly as
  // lexicalClasses() gives them for the substring alone, without reading the
  // dictionary again for every substring. Only for texts whose characters
  // are each one UTF-16 unit (available()). The tagger must outlive it; not
  // for sharing between threads.
  class Substrings {
   public:
    struct Word {
      int start = 0;  // characters from the start of the whole text
      int length = 0;
      LexicalClass tag = LexicalClass::otherWord;
    };

    Substrings(const LexicalTagger& tagger, const QString& text);
    ~Substrings();
    Substrings(const Substrings&) = delete;
    Substrings& operator=(const Substrings&) = delete;

    bool available() const;
    // The words of characters [from, to) of the text with their classes;
    // valid until the next call.
    const std::vector<Word>& lexicalClasses(int from, int to);

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

 private:
  // The class of one segment of a text.
  LexicalClass classOf(WordTokenizer::Origin origin, std::uint8_t tag, const QString& word) const;
  std::vector<NameToken> nameTokens(const QString& text, bool withTexts) const;

  WordTokenizer tokenizer_;
};

}  // namespace vorlane
