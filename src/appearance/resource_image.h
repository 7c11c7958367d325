#pragma once

// The application's own pictures, loaded by file name from the resources
// folder (share/vorlane, then its assets/ folder) and kept for the life of
// the process. Never from the current working directory: a picture planted
// where the program starts is never decoded.

#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

namespace vorlane {

// Name → picture, added to only (never replaced or evicted). Main thread only.
class ImageCache {
 public:
  const QImage* find(const QString& name) const;
  void insert(const QString& name, const QImage& image);
  int size() const { return int(images_.size()); }

 private:
  QHash<QString, QImage> images_;
};

// Where pictures are looked for and how a file is read; tests count the reads.
class ResourceFiles {
 public:
  virtual ~ResourceFiles() = default;
  virtual bool exists(const QString& path) = 0;
  // A null image when the file cannot be decoded.
  virtual QImage read(const QString& path) = 0;
};

class ResourceImages {
 public:
  // `directory` empty means "no resources folder".
  ResourceImages(QString directory, ResourceFiles& files);

  // The picture of that exact file name (extension included): from the cache,
  // else the first existing candidate (directory/name, directory/assets/name).
  // A candidate that exists but does not decode gives nothing, tries no
  // further candidate and caches nothing.
  std::optional<QImage> image(const QString& name);

  ImageCache& cache() { return cache_; }

  // The process-wide loader over ApplicationResources' folder and the disk.
  static ResourceImages& shared();
  // Points the shared loader at another folder and empties its cache.
  static void setSharedDirectoryForTesting(const QString& directory);

 private:
  QString directory_;
  ResourceFiles* files_;
  ImageCache cache_;
};

// ResourceImages::shared().image(name).
std::optional<QImage> resourceImage(const QString& name);
// The shared loader's cache.
ImageCache& resourceImageCache();
// The cache of keyed (backdrop-removed) copies, independent of the first.
ImageCache& keyedAssetImageCache();

}  // namespace vorlane
