/*
 * Converts paths for the media layer and turns its failures into CancellationError or MediaError.
 */
#include "core/media_access.h"

#include "core/media_error.h"

#include <QFile>

namespace vorlane::media_access {

std::filesystem::path filePath(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

void rethrow(const media::MediaFailure& failure, const QString& path, const std::shared_ptr<CancellationToken>& cancel) {
  using Kind = media::MediaFailure::Kind;
  // Cancellation is tested before the kind, so a read that fails while a stop is requested counts
  // as cancelled, not as a broken file.
  if (failure.kind() == Kind::interrupted || CancellationToken::isCancelled(cancel)) throw CancellationError();
  const QString detail = QString::fromStdString(failure.detail());
  const QString explanation = failure.text().sentence();
  switch (failure.kind()) {
    case Kind::openFailed: throw MediaError(MediaError::Case::openFailed, path, detail, explanation);
    case Kind::readFailed: throw MediaError(MediaError::Case::readFailed, path, detail, explanation);
    // interrupted has already thrown above; it is listed to keep the switch complete.
    case Kind::decodeFailed:
    case Kind::interrupted: break;
  }
  throw MediaError(MediaError::Case::decodeFailed, path, detail, explanation);
}

}  // namespace vorlane::media_access
