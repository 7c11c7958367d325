/*
 * Exercises the path from a dataset folder to the reference text of each sample: listing media,
 * choosing among the reference files that share the sample's name, parsing subtitle files into
 * timed items, and cutting those items to a segment named in a manifest. Most tests write small
 * files and ask findReference again after each change, so the order of the writes matters. The
 * parsers are also tested alone on strings.
 */
#include "evaluation/eval_dataset.h"

#include "support/document_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace vorlane::EvalRunner {
namespace {

// Builds the smallest document that serves as a reference: a zip with one paragraph. The text goes
// into the XML unescaped, so callers must not pass characters such as & or <.
QByteArray docx(const QString& paragraph) {
  const QByteArray xml =
      (QStringLiteral("<?xml version=\"1.0\"?><w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>") +
       paragraph + QStringLiteral("</w:t></w:r></w:p></w:body></w:document>"))
          .toUtf8();
  return test::storedZip({{QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>")},
                          {QStringLiteral("word/document.xml"), xml}});
}

// Two cues in different shapes: the first has an identifier line, settings after its end time and
// two text lines, the second has none of these. The note must not become a cue.
const QByteArray kVTT = QByteArrayLiteral(
    "WEBVTT\n\nNOTE a comment\n\n1\n00:00:01.000 --> 00:00:04.000 align:start\n第一句\n第二行\n\n"
    "00:00:05.000 --> 00:00:06.500\n第三句\n");

// A dataset folder "data" inside a private temporary folder, so that
// manifest.json can be placed beside it.
class Dataset : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("data")));
  }
  QString folder() const { return root_.filePath(QStringLiteral("data")); }
  QString path(const QString& name) const { return QDir(folder()).filePath(name); }
  void write(const QString& name, const QByteArray& bytes) const { ASSERT_TRUE(test::writeFile(path(name), bytes)); }
  // By default the manifest goes beside the dataset folder, where it is looked for; insideDataset
  // puts it in the wrong place on purpose.
  void writeManifest(const QByteArray& bytes, bool insideDataset = false) const {
    const QString where = insideDataset ? path(QStringLiteral("manifest.json")) : root_.filePath(QStringLiteral("manifest.json"));
    ASSERT_TRUE(test::writeFile(where, bytes));
  }

  QTemporaryDir root_;
};

TEST_F(Dataset, MediaFilesAreListedByExtensionAndSorted) {
  // Extensions match in any letter case, while names sort by character code: the dot comes first,
  // then Z, and a.MP4 stands before a.mov.
  for (const char* name : {"b.wav", "a.MP4", "a.mov", "notes.txt", "c.d.flac", "Z.mp3", ".hidden.m4a", "x.vtt"}) {
    write(QString::fromUtf8(name), "x");
  }
  // A folder whose own name ends in a media extension is listed like a file, but subfolders are
  // not searched, so deep.wav does not appear.
  ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("folder.mkv")));
  ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("sub/deep.wav")));
  QStringList names;
  for (const QString& media : mediaFiles(folder())) names << QFileInfo(media).fileName();
  EXPECT_EQ(names, QStringList({".hidden.m4a", "Z.mp3", "a.MP4", "a.mov", "b.wav", "c.d.flac", "folder.mkv"}));
  // Only the last extension is removed, so a dot inside the name belongs to the sample.
  EXPECT_EQ(sampleName(path(QStringLiteral("c.d.flac"))), QStringLiteral("c.d"));
  EXPECT_TRUE(QFileInfo(mediaFiles(folder()).front()).isAbsolute());

  // A missing folder, or a file where a folder is expected, gives an empty list and no error.
  EXPECT_TRUE(mediaFiles(root_.filePath(QStringLiteral("missing"))).isEmpty());
  EXPECT_TRUE(mediaFiles(path(QStringLiteral("b.wav"))).isEmpty());
  EXPECT_TRUE(orphanReferences(root_.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST_F(Dataset, ReferencePrecedence) {
  write(QStringLiteral("s.wav"), "x");
  const QString media = path(QStringLiteral("s.wav"));
  // Candidates are added from the lowest rank to the highest and none is removed, so each new file
  // must win over all those before it. Writing them in another order would prove nothing about the
  // ranking.
  write(QStringLiteral("s.txt"), "plain");
  EXPECT_EQ(findReference(media)->text, QStringLiteral("plain"));
  write(QStringLiteral("s.docx"), docx(QStringLiteral("word")));
  EXPECT_EQ(findReference(media)->text, QStringLiteral("word"));
  write(QStringLiteral("s_字幕.docx"), docx(QStringLiteral("captions")));
  EXPECT_EQ(findReference(media)->text, QStringLiteral("captions"));
  write(QStringLiteral("s_result.txt"), " result \n");
  const auto result = findReference(media);
  EXPECT_EQ(result->text, QStringLiteral(" result \n"));  // as read, not trimmed
  EXPECT_EQ(result->kind, ReferenceKind::txt);
  EXPECT_FALSE(result->items);
  EXPECT_EQ(result->path, path(QStringLiteral("s_result.txt")));
  write(QStringLiteral("s_result.docx"), docx(QStringLiteral("result document")));
  EXPECT_EQ(findReference(media)->kind, ReferenceKind::docx);
  write(QStringLiteral("s.vtt"), kVTT);
  const auto vtt = findReference(media);
  EXPECT_EQ(vtt->kind, ReferenceKind::vtt);
  // The lines of one cue are joined by a space and the cues by a line break; plain text references
  // have no items at all.
  EXPECT_EQ(vtt->text, QStringLiteral("第一句 第二行\n第三句"));
  ASSERT_TRUE(vtt->items);
  EXPECT_EQ(vtt->items->size(), 2u);
}

TEST_F(Dataset, UnreadableCandidatesAreSkipped) {
  write(QStringLiteral("s.wav"), "x");
  // The bytes FF FE are not valid UTF-8, so this file, which would rank first, is passed over and
  // the next candidate is used.
  write(QStringLiteral("s.vtt"), QByteArray("WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n\xFF\xFE\n"));
  write(QStringLiteral("s_result.docx"), docx(QStringLiteral("document")));
  EXPECT_EQ(findReference(path(QStringLiteral("s.wav")))->text, QStringLiteral("document"));

  write(QStringLiteral("t.wav"), "x");
  // A folder that bears a candidate's name does not count as a reference, and neither does a docx
  // that is no zip. When no candidate is left the result is empty.
  ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("t.txt")));
  EXPECT_FALSE(findReference(path(QStringLiteral("t.wav"))));
  ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("t_result.docx")));
  write(QStringLiteral("t.docx"), QByteArrayLiteral("not a zip"));
  EXPECT_FALSE(findReference(path(QStringLiteral("t.wav"))));
}

TEST_F(Dataset, MediaOfOneSampleShareTheReference) {
  write(QStringLiteral("sample.MP4"), "x");
  write(QStringLiteral("sample.mov"), "x");
  write(QStringLiteral("sample.txt"), "参考");
  // The reference is looked up by sample name, without the media extension, so both files lead to
  // the same path.
  EXPECT_EQ(findReference(path(QStringLiteral("sample.MP4")))->path, findReference(path(QStringLiteral("sample.mov")))->path);
}

TEST_F(Dataset, OrphanReferences) {
  // talk.mp4 accounts for the three talk references, and the JSON files are no references. What
  // remains is sorted; notes.txt counts because no medium is called notes.
  for (const char* name : {"talk.mp4", "talk_result.vtt", "talk_字幕.docx", "talk.srt", "notes.txt", "meta.json",
                           "manifest.json", "lost_result.txt", "other_字幕.SRT", "x_result_字幕.txt"}) {
    write(QString::fromUtf8(name), "x");
  }
  EXPECT_EQ(orphanReferences(folder()),
            QStringList({"lost_result.txt", "notes.txt", "other_字幕.SRT", "x_result_字幕.txt"}));
}

TEST(WebVTT, Cues) {
  const auto items = parseVTT(QString::fromUtf8(kVTT));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, QStringLiteral("第一句 第二行"));
  EXPECT_EQ(items[0].start, 1.0);
  EXPECT_EQ(items[0].end, 4.0);  // the cue settings after the end are ignored
  EXPECT_EQ(items[0].track, 2);
  EXPECT_FALSE(items[0].isOverlay);
  EXPECT_EQ(items[1].end, 6.5);

  // Line ends may be CRLF or even the Unicode line separator U+2028; the cues must come out the
  // same.
  QString crlf = QString::fromUtf8(kVTT);
  crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const auto same = parseVTT(crlf);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0].text, items[0].text);
  EXPECT_EQ(same[1].end, items[1].end);

  QString separators = QString::fromUtf8(kVTT);
  separators.replace(QStringLiteral("\n"), QString(QChar(0x2028)));
  EXPECT_EQ(parseVTT(separators).size(), 2u);
}

TEST(WebVTT, MalformedCuesAreSkippedAlone) {
  // The first five cues each break one rule: no hours, no end time, no spaces around the arrow,
  // two arrows, no text. The last one is valid in spite of its white space, and its text is
  // trimmed. A bad cue must not take its neighbours with it.
  const auto items = parseVTT(QStringLiteral(
      "WEBVTT\n\n00:01.000 --> 00:02.000\n没有小时\n\n00:00:03.000 --> \n空的结束\n\n"
      "00:00:04.000-->00:00:05.000\n没有空格\n\n00:00:06.000 --> 00:00:07.000 --> 00:00:08.000\n两个箭头\n\n"
      "00:00:09.000 --> 00:00:10.000\n\n  \t00:00:11.000 --> 00:00:12.000\t\n  有效  \n"));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, QStringLiteral("有效"));
  EXPECT_EQ(items[0].start, 11.0);
  EXPECT_TRUE(parseVTT(QStringLiteral("WEBVTT\n")).empty());
}

TEST(WebVTT, Timestamps) {
  // 1 h, 2 min and 3.5 s make 3600 + 120 + 3.5 = 3723.5. A comma may replace the point and single
  // digits are accepted, but there must be exactly three parts. White space around the time is
  // refused here, so a caller has to trim first.
  EXPECT_EQ(parseTimestamp(QStringLiteral("01:02:03.500")), 3723.5);
  EXPECT_EQ(parseTimestamp(QStringLiteral("00:00:01,250")), 1.25);
  EXPECT_EQ(parseTimestamp(QStringLiteral("0:0:7")), 7.0);
  for (const char* bad : {"02:03.500", "00:00:00:01", " 00:00:01.000", "00:00:01.000 ", "aa:00:01", "00:00:", ""}) {
    EXPECT_FALSE(parseTimestamp(QString::fromUtf8(bad))) << bad;
  }
}

TEST(SRT, CuesKeepTheirFirstTextLine) {
  // Cue 1 loses its second line, which here is a translation. Cue 2 has no hours and cue 4 no
  // readable end, so both are skipped. Cue 3 mixes point and comma and ends before it starts, yet
  // it is kept as written.
  const QString srt = QStringLiteral(
      "1\n00:00:05,000 --> 00:00:06,500\n第二句\nThe second\n\n"
      "2\n00:01,000 --> 00:02,000\n没有小时\n\n"
      "3\n00:00:01.000 --> 00:00:00,500\n第一句\n第二行\n\n"
      "4\n00:00:07,000 --> x\n坏的\n");
  const auto items = parseSRT(srt);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, QStringLiteral("第二句"));
  EXPECT_EQ(items[0].start, 5.0);
  EXPECT_EQ(items[0].end, 6.5);
  // Neither sorted nor repaired.
  EXPECT_EQ(items[1].text, QStringLiteral("第一句"));
  EXPECT_EQ(items[1].start, 1.0);
  EXPECT_EQ(items[1].end, 0.5);
  EXPECT_EQ(items[1].track, 2);
  QString crlf = srt;
  crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const auto same = parseSRT(crlf);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[1].text, items[1].text);
}

TEST_F(Dataset, SRTReferencesComeAfterWebVTTAndAreNeverCut) {
  write(QStringLiteral("s.wav"), "x");
  const QString media = path(QStringLiteral("s.wav"));
  write(QStringLiteral("s.srt"), "1\n00:00:01,000 --> 00:00:02,000\n字幕一\nOne\n\n2\n00:00:12,000 --> 00:00:13,000\n字幕二\n");
  // If this segment applied to SRT, the cue at 1 s would disappear and the one at 12 s would move
  // to 2. Both have to stay where they are.
  writeManifest(R"({"samples": [{"sample": "s", "segmentStart": 10, "segmentEnd": 20}]})");
  auto reference = findReference(media);
  ASSERT_TRUE(reference && reference->items);
  EXPECT_EQ(reference->kind, ReferenceKind::srt);
  EXPECT_EQ(reference->text, QStringLiteral("字幕一\n字幕二"));
  EXPECT_EQ(reference->items->at(1).start, 12.0);
  // Plain s.txt already outranks s.srt, but s_result.srt outranks s_字幕.docx: the _result ending
  // weighs more than the format. Only s.vtt comes before it.
  write(QStringLiteral("s.txt"), "plain");
  EXPECT_EQ(findReference(media)->kind, ReferenceKind::txt);
  write(QStringLiteral("s_字幕.docx"), docx(QStringLiteral("captions")));
  write(QStringLiteral("s_result.srt"), "1\n00:00:01,000 --> 00:00:02,000\n结果\n");
  EXPECT_EQ(findReference(media)->text, QStringLiteral("结果"));
  write(QStringLiteral("s.vtt"), kVTT);
  EXPECT_EQ(findReference(media)->kind, ReferenceKind::vtt);
}

TEST_F(Dataset, SegmentCut) {
  write(QStringLiteral("clip.wav"), "x");
  write(QStringLiteral("clip.vtt"), QByteArrayLiteral(
                                        "WEBVTT\n\n00:00:08.000 --> 00:00:10.000\n正好结束\n\n"
                                        "00:00:09.000 --> 00:00:11.000\n跨过开头\n\n"
                                        "00:00:12.000 --> 00:00:13.000\n里面\n\n"
                                        "00:00:14.000 --> 00:00:16.000\n跨过结尾\n\n"
                                        "00:00:15.000 --> 00:00:17.000\n正好开始\n"));
  // The segment is 10 to 15 s. A cue that merely touches a limit is dropped; the others are
  // clipped and moved to count from the segment start, so 9 to 11 becomes 0 to 1 and 14 to 16
  // becomes 4 to 5. The first entry for a sample wins: the later one, 0 to 100, would have kept
  // all five.
  writeManifest(R"({"samples": [{"sample": "other", "segmentStart": 0, "segmentEnd": 1},
                                {"sample": "clip", "segmentStart": 10, "segmentEnd": 15, "extra": true},
                                {"sample": "clip", "segmentStart": 0, "segmentEnd": 100}]})");
  const auto reference = findReference(path(QStringLiteral("clip.wav")));
  ASSERT_TRUE(reference && reference->items);
  const auto& items = *reference->items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, QStringLiteral("跨过开头"));
  EXPECT_EQ(items[0].start, 0);
  EXPECT_EQ(items[0].end, 1);
  EXPECT_EQ(items[1].start, 2);
  EXPECT_EQ(items[2].start, 4);
  EXPECT_EQ(items[2].end, 5);
  EXPECT_EQ(reference->text, QStringLiteral("跨过开头\n里面\n跨过结尾"));
}

TEST_F(Dataset, ManifestRules) {
  write(QStringLiteral("clip.wav"), "x");
  write(QStringLiteral("clip.vtt"), kVTT);
  const QString media = path(QStringLiteral("clip.wav"));
  // Shows whether a cut took place: a segment from 4.5 to 10 removes the cue that ends at 4 and
  // leaves 1, so 2 means that the manifest had no effect.
  auto count = [&] { return findReference(media)->items->size(); };
  EXPECT_EQ(count(), 2u);  // no manifest

  writeManifest(R"({"samples": [{"sample": "clip", "segmentStart": 4.5, "segmentEnd": 10}]})", true);
  EXPECT_EQ(count(), 2u) << "a manifest inside the dataset folder is not read";

  // Only the first manifest is usable. An empty segment, a time given as a string, a name in
  // another letter case or a wrong top level each leave the reference whole. The entry 3 shows
  // that one malformed element spoils the valid one beside it.
  const struct {
    const char* manifest;
    std::size_t items;
  } cases[] = {
      {R"({"samples": [{"sample": "clip", "segmentStart": 4.5, "segmentEnd": 10}]})", 1},
      {R"({"samples": [{"sample": "clip", "segmentStart": 4, "segmentEnd": 4}]})", 2},
      {R"({"samples": [{"sample": "clip", "segmentStart": "4.5", "segmentEnd": 10}]})", 2},
      {R"({"samples": [{"sample": "Clip", "segmentStart": 4.5, "segmentEnd": 10}]})", 2},
      {R"({"samples": [{"sample": "clip", "segmentStart": 4.5}, {"sample": "clip", "segmentStart": 4.5, "segmentEnd": 10}]})", 2},
      {R"({"samples": [{"sample": "clip", "segmentStart": 4.5, "segmentEnd": 10}, 3]})", 2},
      {R"([{"sample": "clip", "segmentStart": 4.5, "segmentEnd": 10}])", 2},
      {"not json", 2},
  };
  for (const auto& c : cases) {
    writeManifest(c.manifest);
    EXPECT_EQ(count(), c.items) << c.manifest;
  }
  // The manifest on disk is still the unreadable one from the last case. The slash at the end of
  // the folder must not change where the manifest is looked for, as the successful lookup below
  // shows.
  EXPECT_EQ(manifestSegment(QStringLiteral("clip"), folder() + QStringLiteral("/")), std::nullopt);
  writeManifest(R"({"samples": [{"sample": "clip", "segmentStart": 1, "segmentEnd": 2}]})");
  EXPECT_EQ(manifestSegment(QStringLiteral("clip"), folder() + QStringLiteral("/")), std::make_pair(1.0, 2.0));
}

TEST_F(Dataset, TimedReferenceWithoutCues) {
  write(QStringLiteral("e.wav"), "x");
  // The file is readable although its only cue is bad, so it stays the reference, with an empty
  // text and an empty item list. That differs from an unreadable file, which is skipped.
  write(QStringLiteral("e.vtt"), "WEBVTT\n\n00:01.000 --> 00:02.000\n坏的\n");
  const auto reference = findReference(path(QStringLiteral("e.wav")));
  ASSERT_TRUE(reference);
  EXPECT_TRUE(reference->text.isEmpty());
  ASSERT_TRUE(reference->items);
  EXPECT_TRUE(reference->items->empty());
}

TEST(ReferenceKinds, RawValuesAndSuffixes) {
  EXPECT_EQ(toString(ReferenceKind::docx), QStringLiteral("docx"));
  EXPECT_EQ(referenceKindFromString(QStringLiteral("vtt")), ReferenceKind::vtt);
  // Kinds are matched exactly, unlike file extensions.
  EXPECT_EQ(referenceKindFromString(QStringLiteral("VTT")), std::nullopt);
  EXPECT_EQ(mediaExtensions().size(), 11);
  EXPECT_EQ(referenceSuffixes().size(), 8);
}

}  // namespace
}  // namespace vorlane::EvalRunner
