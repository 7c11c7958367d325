#pragma once

// The route search of WordTokenizer over one text, kept so that many
// substrings of that text can be routed cheaply: the dictionary is read once
// for the text, and each substring's route is then a pass over the stored
// matches. Internal to the language layer.

#include "platform/language/word_tokenizer.h"

#include <vector>

namespace vorlane {

class WordTokenizer::Lattice {
 public:
  // With task words, each occurrence of a term is a word as well, more
  // probable than any dictionary word.
  Lattice(const WordDictionary& dictionary, const QString& text, const TaskWords* taskWords = nullptr);

  const QString& text() const { return text_; }
  int count() const { return static_cast<int>(bounds_.size()) - 1; }
  // Character k starts at UTF-16 position utf16(k).
  int utf16(int k) const { return bounds_[static_cast<std::size_t>(k)]; }
  // Every character is one UTF-16 unit. Only then does a substring's route
  // equal that of the substring tokenized alone (its characters and their
  // classes are the same as within the text).
  bool unitPerCharacter() const { return static_cast<int>(bounds_.size()) == text_.size() + 1; }

  // One token of a route; offsets are characters of the whole text.
  struct Piece {
    int start = 0;
    int end = 0;
    Origin origin = Origin::unknownCharacter;
    const WordDictionary::Slot* slot = nullptr;  // the word, for dictionary words
  };
  // The tokens of characters [from, to) routed on their own, in text order
  // (punctuation and whitespace left out). The whole text always; a
  // substring only when unitPerCharacter().
  void route(int from, int to, std::vector<Piece>& out);

 private:
  struct Match {
    int end;  // character after the word
    const WordDictionary::Slot* slot;
  };
  // The best route from character i to `to` (i the first routed character
  // when first).
  void solve(int i, int to, bool first);

  const WordDictionary& dictionary_;
  QString text_;
  std::vector<int> bounds_;
  std::vector<std::uint8_t> flags_;
  std::vector<int> runEnd_;
  std::vector<int> matchBegin_;  // matches of character k: [matchBegin_[k], matchBegin_[k + 1])
  std::vector<Match> matches_;
  std::vector<WordDictionary::Slot> taskSlots_;  // one per task word found; never reallocated

  // Best routes to routeTo_, valid from routeLow_ on; kept between calls
  // that share an end.
  std::vector<double> score_;
  std::vector<int> next_;
  std::vector<const WordDictionary::Slot*> chosen_;
  int routeTo_ = -1;
  int routeLow_ = 0;
};

}  // namespace vorlane
