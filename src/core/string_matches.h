#pragma once

#include <QString>
#include <QStringList>

namespace vorlane {

// Every non-overlapping match of an ICU regular expression over the whole
// text, in order: capture group 1 when the pattern has one (empty where the
// group did not take part), else the whole match. A pattern that does not
// compile gives an empty list. Compiled patterns are cached per thread.
QStringList matches(const QString& text, const QString& pattern);

// The patterns of marked terms, in the order they are tried: a title in 《》
// (1-20 code points), a term in 「」 or curly double quotes (2-16), a term in
// 【】 (1-20); group 1 is the term. The prompt builder and the evaluation's
// proper-noun finder share them.
const QStringList& markedTermPatterns();

}  // namespace vorlane
