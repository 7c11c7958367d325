/*
 * Gives each word class one fixed English label through a single switch, holding no state and
 * having no failure result.
 */
#include "platform/language/lexical_class.h"

namespace vorlane {

QString toString(LexicalClass c) {
  // There is no default label, so a compiler that checks enum switches can warn when a new
  // enumerator has no case here.
  switch (c) {
    case LexicalClass::noun: return QStringLiteral("Noun");
    case LexicalClass::verb: return QStringLiteral("Verb");
    case LexicalClass::adjective: return QStringLiteral("Adjective");
    case LexicalClass::adverb: return QStringLiteral("Adverb");
    case LexicalClass::pronoun: return QStringLiteral("Pronoun");
    case LexicalClass::determiner: return QStringLiteral("Determiner");
    case LexicalClass::particle: return QStringLiteral("Particle");
    case LexicalClass::preposition: return QStringLiteral("Preposition");
    case LexicalClass::conjunction: return QStringLiteral("Conjunction");
    case LexicalClass::classifier: return QStringLiteral("Classifier");
    case LexicalClass::number: return QStringLiteral("Number");
    case LexicalClass::idiom: return QStringLiteral("Idiom");
    case LexicalClass::interjection: return QStringLiteral("Interjection");
    case LexicalClass::otherWord: return QStringLiteral("OtherWord");
  }
  // Reached only by a value that equals no enumerator, such as one cast from an integer.
  return QStringLiteral("OtherWord");
}

}  // namespace vorlane
