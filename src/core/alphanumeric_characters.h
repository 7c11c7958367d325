#pragma once

#include <QString>
#include <QStringList>

namespace vorlane {

// The characters of the text, in order, that contain at least one scalar of
// general category L, M or N; empty for an empty or all-punctuation text.
QStringList charactersWithAlphanumericScalars(const QString& text);

}  // namespace vorlane
