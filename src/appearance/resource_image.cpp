/*
 * Loads pictures by file name and keeps the decoded results. A request goes to the cache first,
 * then to the two candidate paths through a ResourceFiles, and only a successful decode is stored.
 * The shared loader sits in a replaceable slot, made on first use, while the cache of keyed copies
 * stands apart from it.
 */
#include "appearance/resource_image.h"

#include "core/application_resources.h"

#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace vorlane {
namespace {

class DiskFiles final : public ResourceFiles {
 public:
  // A folder that bears the picture's name does not count, so the search goes on to the next
  // candidate.
  bool exists(const QString& path) override { return QFileInfo(path).isFile(); }
  QImage read(const QString& path) override {
    QImageReader reader(path);
    // Applies the orientation stored in the picture's metadata; without it a rotated photo would
    // come out sideways.
    reader.setAutoTransform(true);
    return reader.read();
  }
};

DiskFiles& diskFiles() {
  static DiskFiles files;
  return files;
}

std::unique_ptr<ResourceImages>& sharedSlot() {
  static std::unique_ptr<ResourceImages> slot;
  return slot;
}

}  // namespace

const QImage* ImageCache::find(const QString& name) const {
  // The pointer returned refers into the hash, so use or copy it before the next insert, which may
  // move the entries.
  const auto found = images_.constFind(name);
  return found == images_.constEnd() ? nullptr : &found.value();
}

void ImageCache::insert(const QString& name, const QImage& image) {
  if (!images_.contains(name)) images_.insert(name, image);
}

ResourceImages::ResourceImages(QString directory, ResourceFiles& files)
    : directory_(std::move(directory)), files_(&files) {}

std::optional<QImage> ResourceImages::image(const QString& name) {
  if (const QImage* cached = cache_.find(name)) return *cached;
  if (directory_.isEmpty() || name.isEmpty()) return std::nullopt;
  for (const QString& candidate : {directory_ + QLatin1Char('/') + name, directory_ + QStringLiteral("/assets/") + name}) {
    if (!files_->exists(candidate)) continue;
    QImage loaded = files_->read(candidate);
    // A failure is not remembered, so the next request for this name reads the file again.
    if (loaded.isNull()) return std::nullopt;
    cache_.insert(name, loaded);
    return loaded;
  }
  return std::nullopt;
}

ResourceImages& ResourceImages::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_unique<ResourceImages>(ApplicationResources::resourceDirectory().value_or(QString()), diskFiles());
  return *slot;
}

void ResourceImages::setSharedDirectoryForTesting(const QString& directory) {
  // Replacing the loader destroys the old one: references taken earlier from shared() or
  // resourceImageCache() must not be used afterwards.
  sharedSlot() = std::make_unique<ResourceImages>(directory, diskFiles());
}

std::optional<QImage> resourceImage(const QString& name) { return ResourceImages::shared().image(name); }

ImageCache& resourceImageCache() { return ResourceImages::shared().cache(); }

ImageCache& keyedAssetImageCache() {
  static ImageCache cache;
  return cache;
}

}  // namespace vorlane
