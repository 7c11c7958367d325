#pragma once

#include <QString>

#include <QtGlobal>

// The build number and version the application reports to its service. The
// self-update adds its own members to this namespace.
namespace vorlane::Updater {

// "CFBundleVersion" read as a base-10 integer: an optional "+" or "-", then
// digits only, within the 64-bit signed range; anything else is 0.
qint64 currentBuild();
// "CFBundleShortVersionString", or "0" when the build sets none.
QString currentVersion();

// The rule of currentBuild() applied to a text.
qint64 parseBuildNumber(const QString& text);

}  // namespace vorlane::Updater
