#pragma once

// Whether a candidate cut between `left` and `right` tears a phrase apart.
// Each predicate answers true when the cut is a bad one.

#include <QString>

namespace vorlane {
namespace WordBreaker {

// A verb and its object (我们需要面对 | 现实, 我喜欢 | 你做的菜).
bool separatesPredicateFromObject(const QString& left, const QString& right);
// A verb that needs a complement and that complement (打算 | …, 拿 | 出一个).
bool separatesOpenPredicateFromVerbComplement(const QString& left, const QString& right);
// A modifier (…的, an adjective, a determiner, a scope word, a short noun) and its noun.
bool separatesModifierFromHead(const QString& left, const QString& right);
// A word and a bound suffix character (效 | 率, 幸福感 | 很强).
bool splitsProtectedModifier(const QString& left, const QString& right);
// A short instrument phrase (用…, 通过…, 靠…) and the verb it serves.
bool separatesInstrumentFromFollowingPredicate(const QString& left, const QString& right);
// An adverb and the verb or adjective after it.
bool separatesAdverbFromVerb(const QString& left, const QString& right);
// A verb of perception or proof and a demonstrative object (看到 | 这个).
bool separatesVerbFromDemonstrativeObject(const QString& left, const QString& right);
// The frame of a question and the question (你觉得 | 这样做对吗).
bool separatesQuestionSubjectFromPredicate(const QString& left, const QString& right);
// An incomplete clause and the verb that continues it.
bool separatesSubjectFromPredicateForCalibration(const QString& left, const QString& right);

// The last piece of the text split at clause punctuation (，。！？；： and
// their ASCII forms), empty pieces dropped; the text itself when no piece is left.
QString lastClause(const QString& text);
// The text without a final 了, 过 or 着.
QString droppingAspectParticle(const QString& text);

}  // namespace WordBreaker
}  // namespace vorlane
