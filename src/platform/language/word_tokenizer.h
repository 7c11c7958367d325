#pragma once

// Word segmentation of Chinese text over a WordDictionary.
//
// The text is cut along the most probable route through the dictionary
// words it contains (every dictionary word starting at a character is an
// edge; a route's score is the sum of its words' log-frequencies). A
// character that starts no dictionary word is a word of its own: unknown
// words are never guessed, so a misrecognition such as 公圆 stays two
// characters instead of passing for a word.
//
// A run of letters and digits outside the Han script (iPhone, 2024, café) is
// one token. Tokens made only of punctuation, symbols or whitespace are not
// emitted. Offsets and lengths count characters (extended grapheme clusters).
//
// A tokenizer is cheap to create and immutable; one instance may be used
// from several threads at once. One made by withTaskWords() also reads the
// calling thread's TaskWords at every call.

#include "platform/language/word_dictionary.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class LexicalTagger;
class TaskWords;

class WordTokenizer {
 public:
  struct Token {
    int start = 0;   // characters from the start of the text
    int length = 0;  // characters
    QString text;
    int utf16Start = 0;   // the same range in UTF-16 units, for slicing the QString
    int utf16Length = 0;

    int end() const { return start + length; }
    bool operator==(const Token&) const = default;
  };

  // Over the process-wide dictionary (WordDictionary::shared()).
  WordTokenizer();
  explicit WordTokenizer(std::shared_ptr<const WordDictionary> dictionary);
  // Over the process-wide dictionary and the terms of the thread's TaskWords
  // scope at the time of each call, each term one word: the tokenizer of the
  // line-cutting rules.
  static WordTokenizer withTaskWords();

  // The word tokens of the text, in text order.
  std::vector<Token> tokenize(const QString& text) const;
  // The same tokens with their texts left empty (each token's UTF-16 range
  // slices the text): for passes over every word of a long text.
  std::vector<Token> tokenRanges(const QString& text) const;
  // The token that contains the character at `offset`; none when the
  // offset is outside the text or on a character that belongs to no token
  // (punctuation, whitespace).
  std::optional<Token> tokenAt(const QString& text, int offset) const;
  // True when the text is exactly one token: tokenizing it yields one token
  // equal to the whole text. This is the dictionary-word test.
  bool isSingleWord(const QString& text) const;

  const WordDictionary& dictionary() const { return *dictionary_; }
  // The task words a call made now would take as words; null for none.
  const TaskWords* taskWords() const;

 private:
  friend class LexicalTagger;

  // How a token came about; the tagger reads it.
  enum class Origin : std::uint8_t { dictionaryWord, unknownCharacter, letterRun, digitRun };
  struct Segment {
    Token token;
    Origin origin;
    std::uint8_t tag;  // dictionary tag when origin is dictionaryWord
  };
  // Without texts, each token's text is left empty (its UTF-16 range slices
  // the text): for passes over every word of a long text.
  std::vector<Segment> segments(const QString& text, bool withTexts = true) const;

  // One text's dictionary matches, from which the route of the whole text or
  // of any of its substrings follows without reading the dictionary again.
  class Lattice;

  std::shared_ptr<const WordDictionary> dictionary_;
  bool honoursTaskWords_ = false;
};

}  // namespace vorlane
