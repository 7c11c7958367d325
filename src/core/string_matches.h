#pragma once

#include <QString>
#include <QStringList>

namespace vorlane {

// Every non-overlapping match of an ICU regular expression over the whole
// text, in order: capture group 1 when the pattern has one (empty where the
// group did not take part), else the whole match. A pattern that does not
// compile gives an empty list. Compiled patterns are cached per thread.
QStringList matches(const QString& text, const QString& pattern);

}  // namespace vorlane
