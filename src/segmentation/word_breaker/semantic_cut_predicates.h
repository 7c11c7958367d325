#pragma once

// Cut predicates over larger semantic units and one-sided tests of the edges
// of a candidate line. Two-sided predicates answer true when the cut between
// `left` and `right` is a bad one.

#include "platform/language/lexical_class.h"
#include "platform/language/lexical_tagger.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {
namespace WordBreaker {

// One verdict on a cut: the legal-break test, the phrase tests, an open
// quantity and an adverb before its verb.
bool breaksSemanticUnit(const QString& left, const QString& right);
// Only a disposal construction (把 or 将 + object + verb) left open.
bool breaksSemanticUnitUnconditionally(const QString& left, const QString& right);
// 把 or 将 with fewer than two content words after it in the last clause.
bool leavesDisposalConstructionOpen(const QString& left, const QString& right);
// A numeral and its unit, or a counted phrase, continued by its noun.
bool leavesQuantityPhraseOpen(const QString& left, const QString& right);
// Two nouns of a list joined by 、 (苹果、 | 香蕉).
bool separatesEnumerationMembers(const QString& left, const QString& right);
// A cut inside a 、-list of one clause (唱歌、跳舞、 | 弹古筝): anywhere in a
// list no wider than hardMax; in a wider list, inside an item that fits a line. The list runs from the word before its first 、 to a last item as
// long as the one before it.
bool cutsEnumeration(const QString& left, const QString& right, int hardMax);
// A list with 、 before its last member joined by 和, 或, ...
bool isCoordinationBreak(const QString& left, const QString& right);
// The lexical class of the first (or, with last, the last) word once edge
// punctuation is removed; none when there is no word.
std::optional<LexicalClass> edgeLexicalClass(const QString& text, bool last);

// A cut that splits a tight unit: a word of the tokenizer, a run of
// single-character content words that stands for one word the dictionary
// lacks (风控), a one-character adjective or prefix and its noun (新电脑), two
// nouns of one compound (金融领域), a verb and its directional or quantity
// complement (展示一下, 跑出来, 做完), or a verb with 着 or 了 and its object
// (听着音乐), an adverb and its verb (逐步回落), or two time words (周五下午).
// A noun that opens a clause (今天, 最后) may still begin a line.
bool splitsTightUnit(const QString& left, const QString& right);
// The same test at offset b of a text whose tokens are given, in order;
// startsName says whether a personal name begins at an offset (a name is no
// part of the noun before it).
bool splitsTightUnit(const std::vector<LexicalTagger::LexicalToken>& tokens, int b,
                     const std::function<bool(int)>& startsName = {});

// The line ends with a person noun after which a name may follow (朋友, 导演).
bool endsWithNameIntroducer(const QString& text);
// The line is a short time phrase (在2020年, 三年前, 第一个阶段).
bool isIntroductoryTimePhrase(const QString& text);
// The line begins with a head that leans on what came before (团队, 这个).
bool startsWithDependentNominalHead(const QString& text);
// The line begins with 但是, 所以, 却, ...
bool startsWithDependentClauseStarter(const QString& text);
// The line's second character is a bound suffix (效率很高).
bool startsWithProtectedModifier(const QString& text);

}  // namespace WordBreaker
}  // namespace vorlane
