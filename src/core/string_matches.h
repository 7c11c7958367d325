#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace vorlane {

// Every non-overlapping match of an ICU regular expression over the whole
// text, in order: capture group 1 when the pattern has one (empty where the
// group did not take part), else the whole match. A pattern that does not
// compile gives an empty list. Compiled patterns are cached per thread.
QStringList matches(const QString& text, const QString& pattern);

// The marked terms of a text, in the order they are tried: every title in
// 《》 (1-20 code points), then every term in 「」 or curly double quotes
// (2-16), then in 【】 (1-20); each kind leftmost first, not overlapping. The
// prompt builder and the evaluation's proper-noun finder share them.
QStringList markedTerms(QStringView text);

// The Latin terms of a text, leftmost first and not overlapping: a letter, a
// letter or digit, then up to 30 letters, digits or "+._-" (ASCII only).
void forEachLatinTerm(QStringView text, const std::function<void(QStringView)>& take);

}  // namespace vorlane
