#pragma once

#include <QString>

namespace vorlane {

// An entity mention compared with others: lower-cased, only its letters and numbers.
QString entityComparisonKey(const QString& text);

}  // namespace vorlane
