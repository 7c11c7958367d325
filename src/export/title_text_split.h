#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <set>

namespace vorlane {

// The greedy split of a title text that does not fit maxWidth (each
// character as wide as its first scalar, fontSpacing between characters): on
// overflow the line is cut after break punctuation among the six characters
// before it, else at the word boundary (character offset) nearest it, up to
// four either way, else at the overflow. Lines trimmed, empty ones dropped.
// The last step of FCPXMLGenerator::titleLines.
// FCPXMLGenerator::titleLines with the word boundaries asked for only when
// the greedy split needs them (finding them runs the tokenizer).
QStringList titleLinesWith(const QString& text, int size, double effectiveMaxWidth, double fontSpacing,
                           const std::function<std::set<int>()>& wordBoundaries);

QStringList splitTitleText(const QString& text, int size, double maxWidth, double fontSpacing,
                           const std::set<int>& wordBoundaries);

}  // namespace vorlane
