#pragma once

#include <QString>

namespace vorlane {

// The word classes of the lexical tagger. Names of people, places and
// organisations are nouns here; the name-type scheme (NameType) tells them
// apart.
enum class LexicalClass {
  noun,
  verb,
  adjective,
  adverb,
  pronoun,
  determiner,
  particle,
  preposition,
  conjunction,
  classifier,
  number,
  idiom,
  interjection,
  otherWord,
};

// "Noun", "Verb", ... "OtherWord", for logs and test output.
QString toString(LexicalClass c);

}  // namespace vorlane
