// The Motion title template locator on temporary application trees, and its
// identifier cache.

#include "export/moti_detector.h"
#include "support/document_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;

// Builds throwaway application trees with stub .moti files and checks which one the detector turns
// into an identifier, then how that identifier is kept in a cache file. An identifier is the
// template's path with everything up to and including PETemplates.localized replaced by "...".
// When no usable template is found, the detector answers with a fixed fallback, so the tests pick
// trees whose expected identifier differs from it.
const QString kTemplates =
    u"Contents/PlugIns/MediaProviders/MotionEffect.fxp/Contents/Resources/PETemplates.localized"_s;

// Returns void because the ASSERT macros need it; a failure here leaves only this helper, and the
// calling test runs on.
void touch(const QString& path) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  ASSERT_TRUE(test::writeFile(path, "moti"));
}

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(MotiDetector, FindsTheTemplateBelowPETemplatesOnly) {
  QTemporaryDir dir;
  const QString app = dir.filePath(u"Editor.app"_s);
  EXPECT_EQ(MotiDetector::detectUID(std::nullopt), MotiDetector::fallbackUID());
  EXPECT_EQ(MotiDetector::detectUID(dir.filePath(u"missing.app"_s)), MotiDetector::fallbackUID());

  // Outside any templates folder, or in a hidden one: ignored.
  touch(app + u"/Contents/Resources/Basic Title.moti"_s);
  touch(app + u"/.cache/PETemplates.localized/Titles.localized/Basic Title.moti"_s);
  touch(app + u"/Contents/PETemplates.localized/.Hidden.localized/Basic Title.moti"_s);
  EXPECT_EQ(MotiDetector::detectUID(app), MotiDetector::fallbackUID());

  // The colon in "Build In:Out" must come through unchanged. This folder differs from the
  // fallback's "Bumper:Opener", so a match proves real detection.
  touch(app + u"/"_s + kTemplates + u"/Titles.localized/Build In:Out.localized/Basic Title.localized/Basic Title.moti"_s);
  EXPECT_EQ(MotiDetector::detectUID(app),
            u".../Titles.localized/Build In:Out.localized/Basic Title.localized/Basic Title.moti"_s);
  EXPECT_EQ(MotiDetector::fallbackUID(),
            u".../Titles.localized/Bumper:Opener.localized/Basic Title.localized/Basic Title.moti"_s);
  EXPECT_EQ(MotiDetector::fcpURL(), std::nullopt);
}

TEST(MotiDetector, CacheIsUsedAsStoredAndWrittenWhenMissingOrEmpty) {
  QTemporaryDir dir;
  const QString app = dir.filePath(u"Editor.app"_s);
  touch(app + u"/"_s + kTemplates + u"/Titles.localized/Basic Title.moti"_s);
  const QString detected = u".../Titles.localized/Basic Title.moti"_s;
  // Neither data nor PellacorSubtitles exists yet, so the first call has to create both.
  const QString cache = dir.filePath(u"data/PellacorSubtitles/moti_uid.txt"_s);

  // Missing: detected, folders made, written without a line feed.
  EXPECT_EQ(MotiDetector::cachedUID(cache, app), detected);
  EXPECT_EQ(contents(cache), detected.toUtf8());
  // From then on the cache answers, whatever is installed.
  EXPECT_EQ(MotiDetector::cachedUID(cache, std::nullopt), detected);

  struct Case {
    QByteArray stored;
    QString expected;
    QByteArray after;
  };
  const Case cases[] = {
      {"abc", u"abc"_s, "abc"},
      {"abc\n", u"abc\n"_s, "abc\n"},
      {"", detected, detected.toUtf8()},
      {"\xff\xfe bad", detected, detected.toUtf8()},  // not UTF-8: like a missing cache
  };
  // The application stays installed for each row, so "abc" coming back shows that stored text wins
  // over detection, even with its line feed.
  for (const Case& c : cases) {
    ASSERT_TRUE(test::writeFile(cache, c.stored));
    EXPECT_EQ(MotiDetector::cachedUID(cache, app), c.expected) << c.stored.toStdString();
    EXPECT_EQ(contents(cache), c.after) << c.stored.toStdString();
  }

  // A cache that cannot be written still gives an identifier.
  ASSERT_TRUE(test::writeFile(dir.filePath(u"plain-file"_s), "x"));
  // A regular file stands where a folder is needed, so the folders cannot be made.
  EXPECT_EQ(MotiDetector::cachedUID(dir.filePath(u"plain-file/PellacorSubtitles/moti_uid.txt"_s), std::nullopt),
            MotiDetector::fallbackUID());
  EXPECT_TRUE(MotiDetector::cacheFilePath().endsWith(u"/PellacorSubtitles/moti_uid.txt"_s));
}

}  // namespace
}  // namespace vorlane
