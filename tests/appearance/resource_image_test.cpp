/*
 * Checks how pictures are looked up by name in a real temporary folder, and how one pixel's colour
 * is read from raw bytes. The fixture builds a fresh folder for each test, which writes its
 * pictures there and then asks ResourceImages for them. Disk access goes through a counter that
 * still does the real work, so a test can tell a kept picture from a new read. The free functions
 * use a shared directory and caches that live outside the fixture, so tests using them set that
 * directory first.
 */
#include "appearance/pixel_rgb.h"
#include "appearance/resource_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// The disk, counted.
class CountingFiles final : public ResourceFiles {
 public:
  bool exists(const QString& path) override {
    ++touches;
    // A directory of that name does not count, only a file.
    return QFileInfo(path).isFile();
  }
  QImage read(const QString& path) override {
    ++touches;
    reads.append(path);
    return QImage(path);
  }
  int touches = 0;
  QStringList reads;
};

class ResourceImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"share/assets"_s));
    resources = folder.path() + u"/share"_s;
  }
  // ASSERT_TRUE returns from the function it stands in, so these helpers must return void; a
  // failed save ends the helper, not the test.
  void writePicture(const QString& relative, QColor color) const {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(resources + u'/' + relative));
  }
  void writeBytes(const QString& relative, const QByteArray& bytes) const {
    QFile file(resources + u'/' + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir folder;
  QString resources;
  CountingFiles files;
};

TEST_F(ResourceImageTest, TheResourcesFolderComesBeforeItsAssetsFolder) {
  writePicture(u"both.png"_s, Qt::red);
  writePicture(u"assets/both.png"_s, Qt::blue);
  writePicture(u"assets/only-assets.png"_s, Qt::green);
  ResourceImages images(resources, files);

  const std::optional<QImage> both = images.image(u"both.png"_s);
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->pixelColor(0, 0), QColor(Qt::red));
  const std::optional<QImage> assets = images.image(u"only-assets.png"_s);
  ASSERT_TRUE(assets.has_value());
  EXPECT_EQ(assets->pixelColor(0, 0), QColor(Qt::green));
  EXPECT_FALSE(images.image(u"missing.png"_s).has_value());
  EXPECT_FALSE(images.image(u"Both.png"_s).has_value());  // the exact name, no folding
}

// The intact blue copy in assets must not stand in for the damaged one: the reads list holds the
// first path twice and the assets path not at all.
TEST_F(ResourceImageTest, ADamagedFirstCopyGivesNothingAndIsTriedAgain) {
  writeBytes(u"damaged.png"_s, "not a picture at all");
  writePicture(u"assets/damaged.png"_s, Qt::blue);
  ResourceImages images(resources, files);

  EXPECT_FALSE(images.image(u"damaged.png"_s).has_value());
  EXPECT_FALSE(images.image(u"damaged.png"_s).has_value());
  EXPECT_EQ(files.reads, QStringList({resources + u"/damaged.png"_s, resources + u"/damaged.png"_s}));
  EXPECT_EQ(images.cache().size(), 0);

  // Mended on disk, the next call finds it.
  writePicture(u"damaged.png"_s, Qt::red);
  ASSERT_TRUE(images.image(u"damaged.png"_s).has_value());
}

TEST_F(ResourceImageTest, ASecondCallReturnsTheSameImageWithoutTouchingTheDisk) {
  writePicture(u"figure.png"_s, Qt::red);
  ResourceImages images(resources, files);
  const std::optional<QImage> first = images.image(u"figure.png"_s);
  ASSERT_TRUE(first.has_value());
  const int touches = files.touches;
  // With the file gone, only a picture held in memory can answer, and equal cache keys show it is
  // the same image data.
  QFile::remove(resources + u"/figure.png"_s);
  const std::optional<QImage> second = images.image(u"figure.png"_s);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->cacheKey(), first->cacheKey());
  EXPECT_EQ(files.touches, touches);
}

TEST_F(ResourceImageTest, APictureInTheWorkingDirectoryIsNeverRead) {
  QTemporaryDir planted;
  ASSERT_TRUE(QDir(planted.path()).mkpath(u"assets"_s));
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(planted.path() + u"/assets/planted.png"_s));
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(planted.path()));

  ResourceImages::setSharedDirectoryForTesting(resources);
  EXPECT_FALSE(resourceImage(u"planted.png"_s).has_value());
  ResourceImages::setSharedDirectoryForTesting(QString());
  EXPECT_FALSE(resourceImage(u"planted.png"_s).has_value());
  ResourceImages images(QString(), files);
  EXPECT_FALSE(images.image(u"planted.png"_s).has_value());
  EXPECT_EQ(files.touches, 0);
  // The working directory belongs to the whole process, so it is put back before the planted
  // folder is deleted.
  QDir::setCurrent(previous);
}

TEST(ImageCaches, KeyedAndPlainCachesAreIndependent) {
  // The pixels are never filled, since only sizes and cache keys are compared.
  QImage plain(1, 1, QImage::Format_ARGB32);
  QImage keyed(2, 2, QImage::Format_ARGB32);
  ResourceImages::setSharedDirectoryForTesting(QString());
  resourceImageCache().insert(u"same.png"_s, plain);
  keyedAssetImageCache().insert(u"same.png"_s, keyed);
  keyedAssetImageCache().insert(u"same.png"_s, plain);  // never replaced
  ASSERT_NE(resourceImageCache().find(u"same.png"_s), nullptr);
  EXPECT_EQ(resourceImageCache().find(u"same.png"_s)->size(), QSize(1, 1));
  EXPECT_EQ(keyedAssetImageCache().find(u"same.png"_s)->size(), QSize(2, 2));
  EXPECT_EQ(resourceImage(u"same.png"_s)->cacheKey(), plain.cacheKey());
}

TEST(PixelRGB, ReadsTheRedGreenAndBlueBytesOfOnePixel) {
  std::vector<std::uint8_t> bytes(100 * 5 * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t((i * 7) % 251);
  const auto rgb = pixelRGB(4, 4, 100, bytes);
  ASSERT_TRUE(rgb.has_value());
  // Four bytes a pixel, rows of 100: (4 * 100 + 4) * 4 = 1616, where the pattern gives 17, then 24
  // and 31.
  EXPECT_EQ((*rgb)[0], double(bytes[1616]));
  EXPECT_EQ((*rgb)[1], double(bytes[1617]));
  EXPECT_EQ((*rgb)[2], double(bytes[1618]));

  EXPECT_TRUE(pixelRGB(99, 4, 100, bytes).has_value());
  // 2000 bytes make five rows of 400, so y = 5 is the first row outside. In the last case 2^62 *
  // 100 would wrap to 0 in 64 bits and look like a valid offset.
  for (auto [x, y, width] : std::vector<std::tuple<long long, long long, long long>>{
           {100, 0, 100}, {-1, 0, 100}, {0, 5, 100}, {0, -1, 100}, {0, 0, 0}, {0, (1LL << 62), 100}}) {
    EXPECT_FALSE(pixelRGB(x, y, width, bytes).has_value()) << x << "," << y << "," << width;
  }
}

}  // namespace
