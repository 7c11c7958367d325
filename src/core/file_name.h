#pragma once

#include <QString>

#include <optional>

namespace vorlane {

// A name the user typed or a file supplied, made into one path component:
// "/" and every control character (NUL included) become "_", so the name can
// never reach another folder. None when the result is empty, "." or "..":
// callers then use their own fallback name.
std::optional<QString> fileNameComponent(const QString& name);

// fileNameComponent(name), else the fallback as it stands.
QString fileNameComponent(const QString& name, const QString& fallback);

}  // namespace vorlane
