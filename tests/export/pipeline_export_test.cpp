// Pipeline::export_ on real files: which files each format writes and in
// which order, verification before replacement, and the written files as
// other readers (ffprobe, libass, xmllint, our importer) see them.

#include "core/pipeline.h"
#include "export/output_verification_error.h"
#include "export/subtitle_file_export_batch.h"
#include "export/subtitle_file_importer.h"
#include "export/write_and_verify_bytes.h"
#include "fcpxml_check.h"
#include "subtitle_probe.h"
#include "support/failing_writes.h"
#include "support/file_modes.h"
#include "support/gui_application.h"

#include <ass/ass.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Format = Pipeline::ExportFormat;

// Runs Pipeline::export_ into temporary folders and checks the result from outside: the names and
// order of the files, their bytes, modes and groups, and how other parsers read them. Most tests
// share the fixture's folder, three Chinese cues and base name, and choose between Chinese-only
// and bilingual output through the optional English lines in the settings. Tests that loop over
// cases make a new folder each time, so files of one case cannot satisfy the next. Failures are
// provoked by refused input, a file size limit in a child process, or a hook that alters bytes on
// read-back.
class PipelineExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::ensureGuiApplication();
    // The template identifier cache lives under the data folder; keep it out of HOME.
    static QTemporaryDir data;
    // The folder is static so that it outlives this function and stays valid for the tests that
    // follow.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
  }
  // The hook is shared state outside the fixture. Clearing it here also covers a test that stops
  // early at an ASSERT, which would otherwise leave later exports reading altered bytes.
  void TearDown() override { setReadBackAlterationForTesting(nullptr); }

  QTemporaryDir dir;

  Pipeline::Inputs inputs(const QString& base = u"片名"_s) const {
    return Pipeline::Inputs(QString(), QString(), dir.path(), base);
  }
  // The second text holds & and <>, which XML and WebVTT must escape. The third end, 9.125, does
  // not fall on a hundredth, so ASS has to round it.
  static std::vector<SubtitleItem> items() {
    return {SubtitleItem(u"第一句字幕"_s, 1.0, 2.5), SubtitleItem(u"第二句 & <字幕>"_s, 4.0, 5.25),
            SubtitleItem(u"第三句"_s, 7.0, 9.125)};
  }
  // Without a value the export is Chinese only; with one, the number of lines is compared with the
  // number of cues.
  static Pipeline::Settings settings(std::optional<QStringList> english) {
    Pipeline::Settings s;
    s.english = std::move(english);
    return s;
  }
  // Hidden files are listed too, because the exporter's temporaries begin with a dot and would
  // otherwise go unnoticed.
  QStringList filesInFolder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QString path(const QString& suffix) const { return QDir(dir.path()).filePath(u"片名"_s + suffix); }
  QStringList paths(const QStringList& suffixes) const {
    QStringList out;
    for (const QString& s : suffixes) out.push_back(path(s));
    return out;
  }
};

// One line for each of the three cues, which is what bilingual files require.
const QStringList kEnglish{u"First line"_s, u"Second & <line>"_s, u"Third"_s};

TEST_F(PipelineExport, EachFormatWritesItsFilesInOrder) {
  struct Case {
    Format format;
    bool english;
    QStringList written;
  };
  // Written order: the four Chinese files come first, then the four bilingual ones, so mid(0, 4)
  // below is exactly the Chinese-only set.
  const QStringList allEight{u"_中文.srt"_s,  u"_中文.ass"_s,  u"_中文.vtt"_s,  u"_纯中文.fcpxml"_s,
                             u"_双语.srt"_s,  u"_双语.ass"_s,  u"_双语.vtt"_s,  u"_双语.fcpxml"_s};
  const std::vector<Case> cases{
      {Format::fcpxml, false, {u"_纯中文.fcpxml"_s}},
      {Format::fcpxml, true, {u"_纯中文.fcpxml"_s, u"_双语.fcpxml"_s}},
      {Format::srt, false, {u"_中文.srt"_s}},
      {Format::srt, true, {u"_中文.srt"_s, u"_双语.srt"_s}},
      {Format::ass, false, {u"_中文.ass"_s}},
      {Format::ass, true, {u"_中文.ass"_s, u"_双语.ass"_s}},
      {Format::vtt, false, {u"_中文.vtt"_s}},
      {Format::vtt, true, {u"_中文.vtt"_s, u"_双语.vtt"_s}},
      {Format::both, false, {u"_中文.srt"_s, u"_纯中文.fcpxml"_s}},
      {Format::both, true, {u"_中文.srt"_s, u"_纯中文.fcpxml"_s, u"_双语.srt"_s, u"_双语.fcpxml"_s}},
      {Format::all, false, allEight.mid(0, 4)},
      {Format::all, true, allEight},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    const Pipeline::Inputs in(QString(), QString(), folder.path(), u"片名"_s);
    const Pipeline::Settings s = settings(c.english ? std::optional(kEnglish) : std::nullopt);
    const Pipeline::Outputs out = Pipeline::export_(items(), {}, in, s, c.format);
    QStringList expected;
    for (const QString& suffix : c.written) expected.push_back(QDir(folder.path()).filePath(u"片名"_s + suffix));
    const std::string label = std::to_string(static_cast<int>(c.format)) + (c.english ? " bilingual" : " zh");
    EXPECT_EQ(out.writtenURLs, expected) << label;
    // The destinations are worked out from the cue count alone, here 3, and must agree with what
    // the export really wrote, order included.
    EXPECT_EQ(Pipeline::exportDestinations(in, s, 3, c.format), expected) << label;
    // Every path is set whether or not its kind was written.
    EXPECT_EQ(out.srtZhURL, QDir(folder.path()).filePath(u"片名_中文.srt"_s));
    EXPECT_EQ(out.fcpxmlZhURL, QDir(folder.path()).filePath(u"片名_纯中文.fcpxml"_s));
    // The bilingual paths are the exception: they have a value only when second-language lines
    // were given.
    EXPECT_EQ(out.srtBiURL.has_value(), c.english) << label;
    EXPECT_EQ(out.fcpxmlBiURL.has_value(), c.english) << label;
    if (c.english) EXPECT_EQ(*out.fcpxmlBiURL, QDir(folder.path()).filePath(u"片名_双语.fcpxml"_s));
    // Nothing else lands in the folder: no temporary files.
    QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList expectedNames;
    for (const QString& suffix : c.written) expectedNames.push_back(u"片名"_s + suffix);
    // The folder listing is sorted by name while the expected files are in written order, so they
    // are sorted before comparing.
    expectedNames.sort();
    EXPECT_EQ(names, expectedNames) << label;
    EXPECT_EQ(out.items.size(), 3u);
  }
}

TEST_F(PipelineExport, SecondLanguageLinesDecideTheBilingualFiles) {
  // One line short: Chinese-only files, no error.
  const Pipeline::Outputs shortOut =
      Pipeline::export_(items(), {}, inputs(), settings(kEnglish.mid(0, 2)), Format::both);
  // Two lines for three cues: the count does not match, so the bilingual file is left out of both
  // formats.
  EXPECT_EQ(shortOut.writtenURLs, paths({u"_中文.srt"_s, u"_纯中文.fcpxml"_s}));
  EXPECT_FALSE(shortOut.srtBiURL);

  // A blank line still makes bilingual files; that cue holds the Chinese alone.
  const Pipeline::Outputs blank =
      Pipeline::export_(items(), {}, inputs(), settings(QStringList{u"One"_s, u"  "_s, u""_s}), Format::srt);
  ASSERT_EQ(blank.writtenURLs, paths({u"_中文.srt"_s, u"_双语.srt"_s}));
  QFile file(path(u"_双语.srt"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Cues 2 and 3 go straight from the Chinese text to the separating blank line. An empty second
  // line there would end the cue early for readers that split on blank lines.
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            u"1\n00:00:01,000 --> 00:00:02,500\n第一句字幕\nOne\n\n"
            u"2\n00:00:04,000 --> 00:00:05,250\n第二句 & <字幕>\n\n"
            u"3\n00:00:07,000 --> 00:00:09,125\n第三句\n\n"_s);
}

TEST_F(PipelineExport, RefusedTimelinesAndNamesWriteNothing) {
  // Caught by hand, since EXPECT_THROW would not give access to the code: 2 for an empty timeline,
  // against 1 for a failed read-back.
  try {
    Pipeline::export_({}, {}, inputs(), settings(std::nullopt), Format::all);
    ADD_FAILURE() << "empty items exported";
  } catch (const OutputVerificationError& e) {
    EXPECT_EQ(e.codeNumber(), 2);
  }
  // The separator, the empty name, both dot names and an embedded NUL are each refused. The
  // literal operator takes the length from the literal, so the NUL does not cut the last name down
  // to "a".
  for (const QString& base : {u"a/b"_s, u""_s, u"."_s, u".."_s, u"a\0b"_s}) {
    EXPECT_THROW(Pipeline::export_(items(), {}, inputs(base), settings(kEnglish), Format::all), FileWriteError)
        << base.toStdString();
  }
  EXPECT_TRUE(filesInFolder().isEmpty());
  // Folders are checked as well, because "a/b" could have left a folder named a behind.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PipelineExport, AFailedWriteKeepsTheEarlierFileAndAStaleTemporaryGoesWithTheNextExport) {
  Pipeline::export_(items(), {}, inputs(), settings(std::nullopt), Format::srt);
  const QString srt = path(u"_中文.srt"_s);
  const std::optional<QByteArray> before = test::fileBytes(srt);
  ASSERT_TRUE(before && !before->isEmpty());
  // A killed export's leftover, which nobody holds locked.
  QFile stale(dir.filePath(u".vorl-export-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.srt"_s));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  // Taken with the stale file in place, so the comparison at the end shows both that it went and
  // that nothing was added.
  const QStringList entries = filesInFolder();

  // Many more lines: beyond the child's file size limit.
  std::vector<SubtitleItem> many;
  // Each text is 14 characters of 3 UTF-8 bytes, so the sixty cues hold 60 × 42 = 2520 bytes of
  // text alone, far more than the three-cue file plus 16.
  for (int i = 0; i < 60; ++i) many.emplace_back(u"很长的一句字幕很长的一句字幕"_s, i * 3.0, i * 3.0 + 2.0);
  // The limit applies to a child, so the outcome comes back as a number: 0 for a FileWriteError
  // carrying EFBIG, 2 for another system error, 1 when the export raised no such error.
  const int code = test::runWithFileSizeLimit(before->size() + 16, [&] {
    try {
      Pipeline::export_(many, {}, inputs(), settings(std::nullopt), Format::srt);
    } catch (const FileWriteError& e) {
      return e.systemError() == EFBIG ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(code, 0) << "the failure was not returned";
  EXPECT_EQ(test::fileBytes(srt), before);
  QStringList without = entries;
  without.removeAll(u".vorl-export-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.srt"_s);
  EXPECT_EQ(filesInFolder(), without) << "the stale temporary was cleared and no new one left";
}

TEST_F(PipelineExport, PasteAnchorOnlyWithoutSourceMedia) {
  Pipeline::Settings s = settings(std::nullopt);
  Pipeline::export_(items(), {}, inputs(), s, Format::fcpxml);
  QFile without(path(u"_纯中文.fcpxml"_s));
  ASSERT_TRUE(without.open(QIODevice::ReadOnly));
  // The name is searched for in its escaped form, as it stands in an XML attribute. This read must
  // come before the second export, which writes to the same path.
  EXPECT_TRUE(QString::fromUtf8(without.readAll()).contains(FCPXMLGenerator::attributeEscaped(FCPXMLGenerator::pasteAnchorName())));
  s.sourceMedia = FCPXMLGenerator::SourceMedia(u"/media/clip.mov"_s, 20, true, true, 2, 48000, 0, 0);
  Pipeline::export_(items(), {}, inputs(), s, Format::fcpxml);
  QFile with(path(u"_纯中文.fcpxml"_s));
  ASSERT_TRUE(with.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(with.readAll());
  EXPECT_FALSE(xml.contains(FCPXMLGenerator::attributeEscaped(FCPXMLGenerator::pasteAnchorName())));
  EXPECT_TRUE(xml.contains(u"clip.mov"_s));
}

TEST_F(PipelineExport, ExistingFilesAreReplaced) {
  QFile old(path(u"_中文.srt"_s));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(QByteArray(100000, 'x'));
  old.close();
  Pipeline::export_(items(), {}, inputs(), settings(std::nullopt), Format::srt);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_TRUE(old.readAll().startsWith("1\n00:00:01,000 --> 00:00:02,500\n第一句字幕\n"));
  EXPECT_EQ(filesInFolder(), QStringList{u"片名_中文.srt"_s});
}

// Exported files are for other programs and people too: a new one gets what
// the umask allows, a replaced one keeps the mode and group it had.
TEST_F(PipelineExport, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
  // Absent when the user belongs to no second group; the group checks are then skipped and the
  // mode checks still run.
  const std::optional<gid_t> group = test::otherOwnGroup();
  for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077), mode_t(002)}) {
    SCOPED_TRACE(mask);
    test::ScopedUmask umask(mask);
    QTemporaryDir folder;
    const Pipeline::Inputs in(QString(), QString(), folder.path(), u"片名"_s);
    const QString srt = QDir(folder.path()).filePath(u"片名_中文.srt"_s);
    const QString fcpxml = QDir(folder.path()).filePath(u"片名_纯中文.fcpxml"_s);
    Pipeline::export_(items(), {}, in, settings(std::nullopt), Format::both);
    for (const QString& written : {srt, fcpxml}) {
      ASSERT_TRUE(test::fileMode(written));
      // For example, 0666 & ~027 is 0640 and 0666 & ~077 is 0600.
      EXPECT_EQ(test::fileMode(written)->permissions, 0666 & ~mask) << written.toStdString();
    }

    ASSERT_EQ(::chmod(QFile::encodeName(srt).constData(), 0644), 0);
    // None of the four masks turns 0666 into 0604, so finding it after the second export proves
    // the mode was carried over and not made anew.
    ASSERT_EQ(::chmod(QFile::encodeName(fcpxml).constData(), 0604), 0);
    // An owner of -1 leaves the owner as it is; only the group changes.
    if (group) ASSERT_EQ(::chown(QFile::encodeName(fcpxml).constData(), uid_t(-1), *group), 0);
    Pipeline::export_(items(), {}, in, settings(std::nullopt), Format::both);
    EXPECT_EQ(test::fileMode(srt)->permissions, 0644u);
    EXPECT_EQ(test::fileMode(fcpxml)->permissions, 0604u);
    if (group) EXPECT_EQ(test::fileMode(fcpxml)->group, *group);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  }
}

TEST_F(PipelineExport, FailedVerificationKeepsTheEarlierFile) {
  const QByteArray earlier = "an earlier, good export\n";
  QFile old(path(u"_中文.ass"_s));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(earlier);
  old.close();
  // The second file read back (the Chinese-only ASS of `all`) comes back altered.
  int reads = 0;
  // Counts read-backs across the whole export: the SRT is the first and passes untouched, the ASS
  // is the second and gains a byte, so it no longer equals what was written.
  setReadBackAlterationForTesting([&](QByteArray& bytes) {
    if (++reads == 2) bytes.append('!');
  });
  try {
    Pipeline::export_(items(), {}, inputs(), settings(kEnglish), Format::all);
    ADD_FAILURE() << "an altered read-back verified";
  } catch (const OutputVerificationError& e) {
    EXPECT_EQ(e.codeNumber(), 1);
    EXPECT_EQ(e.message(), u"导出文件读取校验失败"_s);
  }
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // The altered bytes were found before the replacement, so the file under the final name is still
  // the earlier one.
  EXPECT_EQ(old.readAll(), earlier);
  // The SRT verified before the failure stays; nothing after it was written.
  EXPECT_EQ(filesInFolder(), (QStringList{u"片名_中文.ass"_s, u"片名_中文.srt"_s}));
}

TEST_F(PipelineExport, BatchDestinationsFollowTrackOrder) {
  QTemporaryDir other;
  SubtitleFileExportBatch batch;
  batch.format = Format::vtt;
  batch.tracks.push_back({items(), inputs(u"一"_s), settings(kEnglish)});
  batch.tracks.push_back({items(), Pipeline::Inputs(QString(), QString(), other.path(), u"二"_s), settings(std::nullopt)});
  // Nothing is exported here. The first track has English lines and gives two paths, the second
  // gives one in its own folder, and the paths of a track stay together.
  EXPECT_EQ(batch.destinationURLs(),
            (QStringList{QDir(dir.path()).filePath(u"一_中文.vtt"_s), QDir(dir.path()).filePath(u"一_双语.vtt"_s),
                         QDir(other.path()).filePath(u"二_中文.vtt"_s)}));
}

// A bilingual `all` export as the other readers of these formats see it.
TEST_F(PipelineExport, EveryFileOfABilingualExportReadsBack) {
  const Pipeline::Outputs out = Pipeline::export_(items(), {}, inputs(), settings(kEnglish), Format::all);
  ASSERT_EQ(out.writtenURLs.size(), 8);
  // Uses EXPECT because ASSERT cannot return from a lambda that yields a value.
  const auto read = [](const QString& p) {
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p.toStdString();
    return QString::fromUtf8(f.readAll());
  };
  for (const QString& suffix : {u"_中文.srt"_s, u"_双语.srt"_s, u"_中文.vtt"_s, u"_双语.vtt"_s, u"_中文.ass"_s,
                                u"_双语.ass"_s}) {
    const std::vector<test::ProbedCue> cues = test::probeSubtitleCues(path(suffix));
    ASSERT_EQ(cues.size(), 3u) << suffix.toStdString();
    // ffprobe counts ASS times in its hundredths.
    const std::int64_t unit = suffix.endsWith(u".ass"_s) ? 10 : 1;
    EXPECT_EQ(cues[0].startMs * unit, 1000);
    EXPECT_EQ(cues[0].durationMs * unit, 1500);
    EXPECT_EQ(cues[2].startMs * unit, 7000);
    // ASS keeps hundredths: 9.125 s becomes 913, and 913 − 700 = 213 hundredths, or 2130 ms. The
    // other formats keep the exact 2125.
    EXPECT_EQ(cues[2].durationMs * unit, suffix.endsWith(u".ass"_s) ? 2130 : 2125);
    // Only the part before the & is compared, since the rest may be escaped differently in each
    // format.
    EXPECT_TRUE(cues[1].text.contains(u"第二句"_s)) << suffix.toStdString();
  }
  ASS_Library* library = ass_library_init();
  // An empty callback keeps libass messages out of the test output.
  ass_set_message_cb(library, [](int, const char*, va_list, void*) {}, nullptr);
  for (const QString& suffix : {u"_中文.ass"_s, u"_双语.ass"_s}) {
    // A named, writable copy, because ass_read_memory takes a non-const buffer.
    QByteArray bytes = read(path(suffix)).toUtf8();
    ASS_Track* track = ass_read_memory(library, bytes.data(), static_cast<size_t>(bytes.size()), nullptr);
    ASSERT_NE(track, nullptr);
    // A lower bound, which leaves room for a cue that takes more than one event.
    EXPECT_GE(track->n_events, 3);
    ass_free_track(track);
  }
  // Comes last, after both tracks have been freed, since they belong to this library handle.
  ass_library_done(library);
  for (const QString& suffix : {u"_纯中文.fcpxml"_s, u"_双语.fcpxml"_s}) {
    const QString xml = read(path(suffix));
    EXPECT_EQ(test::xmllintProblems(xml), QString()) << suffix.toStdString();
    // The settings helper leaves the frame rate at its default, so a default Settings gives the
    // rate the file was written with.
    EXPECT_EQ(test::fcpxmlProblems(xml, Pipeline::Settings().frameRate), QString()) << suffix.toStdString();
  }
  for (const QString& suffix : {u"_双语.srt"_s, u"_双语.vtt"_s}) {
    const SubtitleFileImporter::Result back = SubtitleFileImporter::parse(read(path(suffix)));
    ASSERT_EQ(back.items.size(), 3u);
    ASSERT_TRUE(back.translations);
    // The second line, with its & and <line>, must survive the escaping in WebVTT and the plain
    // text in SRT alike.
    EXPECT_EQ(*back.translations, kEnglish) << suffix.toStdString();
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(back.items[i].text, out.items[i].text);
      // Both formats store milliseconds, so a time may move by up to 0.001 s on the way.
      EXPECT_LE(std::abs(back.items[i].start - out.items[i].start), 0.001);
      EXPECT_LE(std::abs(back.items[i].end - out.items[i].end), 0.001);
    }
  }
}

}  // namespace
}  // namespace vorlane
