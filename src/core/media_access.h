#pragma once

// How the core's media operations reach the media layer: path conversion and
// the translation of the layer's failures into the application's errors.

#include "core/cancellation_token.h"
#include "platform/media/media_failure.h"

#include <QString>

#include <filesystem>
#include <memory>

namespace vorlane::media_access {

std::filesystem::path filePath(const QString& path);

// CancellationError when the failure is a requested stop, else MediaError.
[[noreturn]] void rethrow(const media::MediaFailure& failure, const QString& path,
                          const std::shared_ptr<CancellationToken>& cancel = nullptr);

}  // namespace vorlane::media_access
