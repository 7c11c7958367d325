// The file format of "workspace.json": exact bytes of a two-task workspace,
// what a reader accepts and refuses, and the record conversions.

#include "snapshot/project_snapshot_store.h"
#include "snapshot/snapshot_coding.h"
#include "workspace_fixture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <iterator>
#include <limits>

namespace vorlane {
namespace {

using nlohmann::json;
using Stage = PipelineQualityReport::Stage;

// Copies by length, zero bytes included, so a comparison covers the whole file and a mismatch is
// printed as readable text.
std::string text(const QByteArray& bytes) { return bytes.toStdString(); }

// The checks build on each other: the encoder must reproduce the stored bytes, decoding and
// encoding again must lose nothing, and then single fields are read, so that a mistake made alike
// in both directions still shows.
TEST(WorkspaceSnapshotFile, TheGoldenWorkspaceEncodesToItsBytesAndReadsBackEqual) {
  const QByteArray golden = test::goldenWorkspaceBytes();
  // With an empty fixture the comparisons and the decode below would only add follow-on failures,
  // so the test ends here.
  ASSERT_FALSE(golden.isEmpty());
  const QByteArray encoded = ProjectSnapshotStore::encode(test::goldenWorkspace());
  EXPECT_EQ(text(encoded), text(golden));

  // Re-encoding what was read gives the same bytes: every field came back.
  const ProjectWorkspaceSnapshot read = ProjectSnapshotStore::decode(golden);
  EXPECT_EQ(text(ProjectSnapshotStore::encode(read)), text(golden));

  // Fatal, because the lines below index sessions 0 and 1 and hold a reference into the list.
  ASSERT_EQ(read.sessions.size(), 2u);
  const ProjectSessionSnapshot& a = read.sessions[0];
  EXPECT_EQ(a.updatedAt, QDateTime(QDate(2025, 3, 2), QTime(9, 30, 15), QTimeZone::utc())) << "to the second";
  ASSERT_TRUE(a.reviewDraftTranslationSources);
  EXPECT_EQ(a.reviewDraftTranslationSources->size(), 2u);
  // A null inside this list is an entry of its own: the size above stays 2 and position 1 holds an
  // empty optional. Dropping it would shift the later sources against their lines.
  EXPECT_FALSE(a.reviewDraftTranslationSources->at(1).has_value());
  ASSERT_TRUE(a.recognitionCheckpoint && a.recognitionCheckpoint->speechRegions);
  EXPECT_EQ(a.recognitionCheckpoint->speechRegions->size(), 2u);
  // The second task has a checkpoint without speech regions, which must not read as an empty list.
  EXPECT_FALSE(read.sessions[1].recognitionCheckpoint->speechRegions.has_value());
  // The length is given because the data starts with a zero byte; without it QByteArray would stop
  // there and compare against nothing.
  EXPECT_EQ(a.script->bookmark, QByteArray("\x00\x01\x02", 3));
  EXPECT_EQ(a.projectName, QStringLiteral("访谈 01/终稿"));
}

// The line and word lists are written without a JSON tree; their bytes must
// still be the tree's, for every number, text and optional key.
TEST(WorkspaceSnapshotFile, LineAndWordListsAreWrittenAsTheJSONTreeWritesThem) {
  // Starts from the golden workspace so that the rest of the record is filled, then replaces just
  // the lists that have a writer of their own.
  ProjectWorkspaceSnapshot w = test::goldenWorkspace();
  // One text for each way escaping can differ: quote, backslash and slash, control characters with
  // and without a short escape, an embedded zero character, a character outside the basic plane
  // next to a combining accent, a lone high surrogate that has no UTF-8 form of its own, and an
  // empty string.
  const QString texts[] = {QStringLiteral("引号\"反斜杠\\斜杠/"), QStringLiteral("\b\t\n\f\r\x01\x1f\x7f"),
                           QString(QChar(0)) + QStringLiteral("尾"), QStringLiteral("😀 e\u0301"),
                           QString(QChar(0xD800)) + QStringLiteral("孤"), QString()};
  // All finite, since other values are refused when written. They cover the sign of zero, a whole
  // number held as double, both exponent forms, and the smallest and largest doubles.
  const double numbers[] = {-0.0, 0.0, 0.1, 3.0, 1e21, 1e-7, 5e-324, 1.7976931348623157e308, -123456.789, 7199.712};
  ProjectSessionSnapshot& s = w.sessions[0];
  s.items.clear();
  s.cachedWords.clear();
  // Six texts against ten numbers repeat after 30 rounds, so 40 rounds reach every pairing this
  // indexing can give. The step of 7 shares no factor with 10, so b also visits all ten numbers:
  // round 0 takes index 3 (3.0), round 1 takes index 0 (-0.0). Start and end are therefore in no
  // sensible order, which the writer must not mind.
  for (size_t i = 0; i < 40; ++i) {
    const QString& t = texts[i % std::size(texts)];
    const double a = numbers[i % std::size(numbers)];
    const double b = numbers[(i * 7 + 3) % std::size(numbers)];
    SubtitleItem item(t, a, b);
    item.isOverlay = i % 3 == 0;
    item.track = static_cast<int>(i % 5) - 1;  // -1 to 3, 2 left out
    // Styles fall on rounds 4, 15, 26 and 37, character styles on 6, 19 and 32. The rounds never
    // coincide, so each optional key is met without the other, and most lines have neither.
    if (i % 11 == 4) item.styleOverride = FCPXMLGenerator::Style();
    if (i % 13 == 6) item.charStyles = {CharStyleSpan(0, 1, 1.5, FCPXMLGenerator::FontColor(1, 0, 0, 1))};
    s.items.push_back(item);
    // Times are swapped against the line above, and every fourth word has no confidence, so that
    // key is left out in some words and written in others.
    s.cachedWords.emplace_back(t, b, a, i % 4 == 0 ? std::nullopt : std::optional<double>(numbers[i % 9]));
  }
  // Copied after the loop, so the draft and the checkpoint below carry the same 40 varied lines
  // through other places in the record.
  s.reviewDraftItems = s.items;
  // Present but empty here, absent on the next line: the two states must each match what the tree
  // writes.
  s.rawRecognitionItems = std::vector<SubtitleItem>{};
  s.strictReviewedItems = std::nullopt;
  s.overlayItems = std::vector<SubtitleItem>(s.items.begin(), s.items.begin() + 3);
  ASSERT_TRUE(s.recognitionCheckpoint);
  s.recognitionCheckpoint->items = s.items;
  s.recognitionCheckpoint->words = s.cachedWords;

  // The tree is the reference. nlohmann writes "/" plain, while the file escapes it, so the loop
  // below puts a backslash before each one: a/b becomes a\/b. Replacing in the finished text is
  // sound because JSON has no slash outside strings.
  std::string tree = json(w).dump();
  std::string expected;
  for (const char c : tree) expected += c == '/' ? std::string("\\/") : std::string(1, c);
  EXPECT_EQ(text(ProjectSnapshotStore::encode(w)), expected);
}

// A value the file cannot hold is named the same way wherever it lies.
TEST(WorkspaceSnapshotFile, ANonFiniteNumberInAListIsNamedByItsPath) {
  // NaN stands in for the non-finite values, for which JSON has no number.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case pairs an edit with the path the error must give. The first three fail inside the
  // separately written lists, the last one weighs such a list against a plain field.
  const std::vector<std::pair<std::function<void(ProjectWorkspaceSnapshot&)>, std::string>> cases = {
      {[&](ProjectWorkspaceSnapshot& w) { w.sessions[0].items[1].end = nan; }, "sessions[0].items[1].end"},
      {[&](ProjectWorkspaceSnapshot& w) { w.sessions[1].cachedWords.at(0).confidence = nan; },
       "sessions[1].cachedWords[0].confidence"},
      {[&](ProjectWorkspaceSnapshot& w) { w.sessions[0].recognitionCheckpoint->words.at(0).start = nan; },
       "sessions[0].recognitionCheckpoint.words[0].start"},
      // The first failure in field order: "items" comes before "previewFrameTime" in the record.
      {[&](ProjectWorkspaceSnapshot& w) {
         // Set before the line's start on purpose: the reported path has to follow the order of
         // writing, not the order in which the values were spoiled.
         w.sessions[0].previewFrameTime = nan;
         w.sessions[0].items[0].start = nan;
       },
       "sessions[0].items[0].start"},
  };
  for (const auto& [edit, path] : cases) {
    ProjectWorkspaceSnapshot w = test::goldenWorkspace();
    // The edits reach the first word with at(0), which throws std::out_of_range on an empty list.
    // That would happen outside the try block and end the test, so one word from 0 to 1 is
    // supplied where the golden workspace has none.
    if (w.sessions[1].cachedWords.empty()) w.sessions[1].cachedWords.emplace_back(QStringLiteral("词"), 0, 1);
    if (w.sessions[0].recognitionCheckpoint->words.empty())
      w.sessions[0].recognitionCheckpoint->words.emplace_back(QStringLiteral("词"), 0, 1);
    edit(w);
    try {
      (void)ProjectSnapshotStore::encode(w);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << path << " was written";
    } catch (const JSONCodingError& e) {
      EXPECT_EQ(e.problem(), JSONCodingError::Problem::nonFiniteNumber) << path;
      EXPECT_EQ(e.path(), path);
    }
  }
}

TEST(WorkspaceSnapshotFile, AWorkspaceWithoutTasksEncodesAndReadsBack) {
  ProjectWorkspaceSnapshot empty;
  empty.version = 3;
  const QByteArray bytes = ProjectSnapshotStore::encode(empty);
  // A required list is written even when empty; leaving the key out would make the file
  // unreadable, as a missing array is refused on reading.
  EXPECT_NE(text(bytes).find(R"("sessions":[])"), std::string::npos) << text(bytes);
  const ProjectWorkspaceSnapshot read = ProjectSnapshotStore::decode(bytes);
  EXPECT_TRUE(read.sessions.empty());
  EXPECT_EQ(read.version, 3);
  // The smallest file written by hand: these three keys are enough, and openSessionIDs may be
  // missing.
  EXPECT_TRUE(ProjectSnapshotStore::decode(R"({"selectedID":"6F1D3C1A-2B4E-4C8D-9A0F-1E2D3C4B5A69","sessions":[],"version":3})")
                  .sessions.empty());
}

TEST(WorkspaceSnapshotFile, WritingRules) {
  // Looks at the stored bytes and not at the encoder's output. The first test ties the two
  // together, so a rule confirmed here holds for the encoder on this workspace as well.
  const std::string golden = text(test::goldenWorkspaceBytes());
  EXPECT_EQ(golden.find('\n'), std::string::npos) << "no line breaks";
  EXPECT_EQ(golden.find(": "), std::string::npos) << "no indentation";
  // Every "/" is escaped, inside paths and addresses alike.
  for (size_t at = golden.find('/'); at != std::string::npos; at = golden.find('/', at + 1))
    EXPECT_EQ(golden[at - 1], '\\') << golden.substr(at - 10, 20);
  // Inside a raw string a backslash is an ordinary character, so the search is for \/ exactly as
  // it lies in the file.
  EXPECT_NE(golden.find(R"("path":"\/home\/user\/视频\/访谈.mp4")"), std::string::npos);
  // null appears only among the translation sources.
  EXPECT_NE(golden.find(R"("reviewDraftTranslationSources":["今天我们去公园",null])"), std::string::npos);
  // Both searches return their first match, so an earlier null followed by a comma or a brace
  // would make the positions differ.
  EXPECT_EQ(golden.find("null"), golden.find("null]"));
  EXPECT_NE(golden.find(R"("selectedID":"6F1D3C1A-2B4E-4C8D-9A0F-1E2D3C4B5A69")"), std::string::npos);
  EXPECT_NE(golden.find(R"("updatedAt":"2025-03-02T09:30:15Z")"), std::string::npos);
  // The comma belongs to the search: a count written as 1.0 would not match.
  EXPECT_NE(golden.find(R"("previewIndex":1,)"), std::string::npos) << "counts as integers";
  EXPECT_NE(golden.find(R"("version":3)"), std::string::npos);

  // Keys of every object in ascending byte order.
  std::function<void(const json&)> sorted = [&](const json& j) {
    if (j.is_object()) {
      std::string previous;
      for (auto it = j.begin(); it != j.end(); ++it) {
        EXPECT_LT(previous, it.key());
        previous = it.key();
        sorted(it.value());
      }
    } else if (j.is_array()) {
      for (const json& e : j) sorted(e);
    }
  };
  // nlohmann's ordered_json keeps the file's own order.
  const nlohmann::ordered_json asWritten = nlohmann::ordered_json::parse(golden);
  sorted(json::parse(asWritten.dump()));
  std::string previous;
  // Walks the top-level keys in file order, each against the one before. The empty starting value
  // sorts below any real key, so the first comparison needs no special case.
  for (auto it = asWritten.begin(); it != asWritten.end(); ++it) {
    EXPECT_LT(previous, it.key());
    previous = it.key();
  }
}

// A golden file edited by f, decoded.
ProjectWorkspaceSnapshot decodeEdited(const std::function<void(json&)>& f) {
  // The edit works on a parsed tree, which is then written compactly with plain slashes, so a case
  // can change one value without knowing the file's bytes. Exceptions from decode pass through to
  // the caller, which the failure cases rely on.
  json j = json::parse(test::goldenWorkspaceBytes().toStdString());
  f(j);
  return ProjectSnapshotStore::decode(QByteArray::fromStdString(j.dump()));
}

TEST(WorkspaceSnapshotFile, ReadingAcceptsFractionalSecondsEitherCaseAndUnescapedSlashes) {
  const ProjectWorkspaceSnapshot w = decodeEdited([](json& j) {
    // The fraction must survive as 250 milliseconds, although the encoder's own dates stop at the
    // second.
    j["sessions"][0]["updatedAt"] = "2025-03-02T09:30:15.250Z";
    // An offset is converted, not dropped: 16:00 at +08:00 is 08:00 UTC, the value expected below.
    j["sessions"][0]["createdAt"] = "2025-03-01T16:00:00+08:00";
    j["selectedID"] = "6f1d3c1a-2b4e-4c8d-9a0f-1e2d3c4b5a69";
    j["sessions"][0]["id"] = "6f1d3c1a-2b4e-4c8d-9a0f-1e2d3c4b5a69";
    j.erase("openSessionIDs");
  });
  EXPECT_EQ(w.sessions[0].updatedAt, QDateTime(QDate(2025, 3, 2), QTime(9, 30, 15, 250), QTimeZone::utc()));
  EXPECT_EQ(*w.sessions[0].createdAt, QDateTime(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc()));
  EXPECT_EQ(w.selectedID, w.sessions[0].id);
  // The equality above would hold if both identifiers had failed to read in the same way, so one
  // is also compared with the upper-case spelling.
  EXPECT_EQ(w.selectedID, QUuid::fromString(QStringLiteral("6F1D3C1A-2B4E-4C8D-9A0F-1E2D3C4B5A69")));
  EXPECT_FALSE(w.openSessionIDs.has_value());
  // The golden file's escaped slashes were read; the dump above wrote them plain.
  EXPECT_EQ(w.sessions[0].media->path, QStringLiteral("/home/user/视频/访谈.mp4"));
}

TEST(WorkspaceSnapshotFile, NullReadsAsAbsent) {
  // Null and a missing key give the same result for optional fields: openSessionIDs is erased in
  // the previous test and null here, and ends up without a value both times.
  const ProjectWorkspaceSnapshot w = decodeEdited([](json& j) {
    j["sessions"][0]["report"] = nullptr;
    j["sessions"][0]["deletedAt"] = nullptr;
    j["openSessionIDs"] = nullptr;
  });
  EXPECT_FALSE(w.sessions[0].report.has_value());
  EXPECT_FALSE(w.sessions[0].deletedAt.has_value());
  EXPECT_FALSE(w.openSessionIDs.has_value());
}

// Reading is all or nothing: one bad value deep inside a task throws, and no partial workspace is
// returned. Each case makes one edit to a fresh golden file, so the problem and path can only come
// from that edit.
TEST(WorkspaceSnapshotFile, AnyBadFieldFailsTheWholeFileNamingIt) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    JSONCodingError::Problem problem;
    std::string path;
  };
  using P = JSONCodingError::Problem;
  // The kind of problem follows a rule. Text that is malformed as a date, identifier or Base64 is
  // dataCorrupted, while an unknown stage or engine name is a typeMismatch even though it is a
  // string, as is 1.5 for a count. The identifier in braces is refused although QUuid::fromString
  // reads that form.
  const std::vector<Case> cases = {
      {"a date without time zone", [](json& j) { j["sessions"][1]["updatedAt"] = "2025-03-03T12:00:00"; },
       P::dataCorrupted, "sessions[1].updatedAt"},
      {"a date without time", [](json& j) { j["sessions"][0]["createdAt"] = "2025-03-03"; }, P::dataCorrupted,
       "sessions[0].createdAt"},
      {"an unknown completed stage",
       [](json& j) { j["sessions"][0]["report"]["completedStages"][2] = "export"; }, P::typeMismatch,
       "sessions[0].report.completedStages[2]"},
      {"an unknown failed stage", [](json& j) { j["sessions"][0]["report"]["failedStage"] = "ASR"; },
       P::typeMismatch, "sessions[0].report.failedStage"},
      {"an unknown engine",
       [](json& j) { j["sessions"][0]["recognitionCheckpoint"]["report"]["asrEngine"] = "whisper"; },
       P::typeMismatch, "sessions[0].recognitionCheckpoint.report.asrEngine"},
      {"a missing required key", [](json& j) { j["sessions"][1].erase("pastedScript"); }, P::keyNotFound,
       "sessions[1].pastedScript"},
      {"a missing required array", [](json& j) { j["sessions"][1].erase("cachedWords"); }, P::keyNotFound,
       "sessions[1].cachedWords"},
      {"a missing checkpoint key", [](json& j) { j["sessions"][1]["recognitionCheckpoint"].erase("words"); },
       P::keyNotFound, "sessions[1].recognitionCheckpoint.words"},
      {"a count as text", [](json& j) { j["sessions"][0]["previewIndex"] = "1"; }, P::typeMismatch,
       "sessions[0].previewIndex"},
      {"a fractional count", [](json& j) { j["sessions"][0]["reviewDraftSourceIndices"][1] = 1.5; },
       P::typeMismatch, "sessions[0].reviewDraftSourceIndices[1]"},
      {"a colour of text", [](json& j) { j["sessions"][0]["style"]["zhColor"][0] = "1"; }, P::typeMismatch,
       "sessions[0].style.zhColor[0]"},
      {"a line without text", [](json& j) { j["sessions"][0]["items"][1].erase("text"); }, P::keyNotFound,
       "sessions[0].items[1].text"},
      {"a translation source of a number", [](json& j) { j["sessions"][0]["reviewDraftTranslationSources"][0] = 1; },
       P::typeMismatch, "sessions[0].reviewDraftTranslationSources[0]"},
      {"a malformed identifier", [](json& j) { j["openSessionIDs"][0] = "{6F1D3C1A-2B4E-4C8D-9A0F-1E2D3C4B5A69}"; },
       P::dataCorrupted, "openSessionIDs[0]"},
      {"a bookmark that is not Base64", [](json& j) { j["sessions"][0]["script"]["bookmark"] = "no*base64"; },
       P::dataCorrupted, "sessions[0].script.bookmark"},
      {"a version of text", [](json& j) { j["version"] = "3"; }, P::typeMismatch, "version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)decodeEdited(c.edit);
      ADD_FAILURE() << "decoded";
    } catch (const JSONCodingError& e) {
      EXPECT_EQ(e.problem(), c.problem);
      EXPECT_EQ(e.path(), c.path);
      // The message must carry the path too, so that whoever sees only the message still learns
      // which field failed.
      EXPECT_TRUE(e.message().contains(QString::fromStdString(c.path))) << e.message().toStdString();
    }
  }
}

TEST(WorkspaceSnapshotFile, LayoutDoesNotMatterButBrokenJSONFails) {
  const json golden = json::parse(test::goldenWorkspaceBytes().toStdString());
  // Indented, and with the tasks before the other keys.
  nlohmann::ordered_json reordered;
  // ordered_json keeps insertion order, so the tasks come before the version here. Only these
  // three keys are copied.
  reordered["sessions"] = golden["sessions"];
  reordered["version"] = golden["version"];
  reordered["selectedID"] = golden["selectedID"];
  // Covers two-space indentation, compact text in another key order, and tabs.
  for (const std::string& layout : {golden.dump(2), reordered.dump(), reordered.dump(1, '\t')}) {
    const ProjectWorkspaceSnapshot w = ProjectSnapshotStore::decode(QByteArray::fromStdString(layout));
    EXPECT_EQ(w.sessions.size(), 2u);
    EXPECT_EQ(w.sessions[1].stage, QStringLiteral("idle"));
  }
  const std::string whole = golden.dump();
  // Cut in half, followed by a stray character, without its opening brace, an array at the root,
  // no text, and an object left open. The "[]" case is valid JSON and fails only because the root
  // has to be an object.
  for (const std::string& broken : {whole.substr(0, whole.size() / 2), whole + "x", whole.substr(1),
                                    std::string("[]"), std::string(""), std::string("{\"sessions\":[{}")}) {
    SCOPED_TRACE(broken.substr(0, 40));
    // Asks for the general Error type, so a parser exception from nlohmann must not leak out
    // unconverted.
    EXPECT_THROW((void)ProjectSnapshotStore::decode(QByteArray::fromStdString(broken)), Error);
  }
}

TEST(WorkspaceSnapshotFile, DateErrorsSayWhatWasExpected) {
  // Decodes a bare value, so the detail can be compared exactly; it quotes the offending text.
  try {
    (void)ProjectSnapshotStore::decodeDate(json("2025-03-03T12:00:00"));
    ADD_FAILURE() << "decoded";
  } catch (const JSONCodingError& e) {
    EXPECT_EQ(e.detail(), QStringLiteral("Expected an ISO8601 date: 2025-03-03T12:00:00"));
    EXPECT_TRUE(e.message().contains(e.detail()));
  }
  // In order: a day February lacks, hour 24, a point without digits, a space for the T, an offset
  // without colon, and trailing characters. Each is refused, not repaired or rolled over to a
  // neighbouring date.
  for (const char* bad : {"2025-02-30T00:00:00Z", "2025-03-03T24:00:00Z", "2025-03-03T12:00:00.Z",
                          "2025-03-03 12:00:00Z", "2025-03-03T12:00:00+0800", "2025-03-03T12:00:00Zjunk"})
    EXPECT_FALSE(snapshot_coding::parseDate(QString::fromLatin1(bad))) << bad;
  // QDateTime holds milliseconds, so nine fractional digits come out as 123.
  EXPECT_EQ(*snapshot_coding::parseDate(QStringLiteral("2025-03-03T12:00:00.123456789Z")),
            QDateTime(QDate(2025, 3, 3), QTime(12, 0, 0, 123), QTimeZone::utc()));
  // A negative offset is added to reach UTC: 02:00 plus 10:30 is 12:30 on the same day.
  EXPECT_EQ(*snapshot_coding::parseDate(QStringLiteral("2025-03-03T02:00:00-10:30")),
            QDateTime(QDate(2025, 3, 3), QTime(12, 30), QTimeZone::utc()));
}

TEST(StyleSnapshot, ConversionCases) {
  // Holds some keys only, with a three-number zhColor next to a complete enColor, to show which
  // values are taken, replaced or filled in.
  const json stored = json::parse(R"({"zhFont":"SourceHanSerifCN-Heavy","enFont":"InaiMathi",
      "zhColor":[1,0,0],"enColor":[0.5,0.5,0.5,1],"zhSize":60,"enSize":36,"fontSpacing":-2,
      "secondLanguageOnTop":true})");
  const FCPXMLGenerator::Style bare = stored.get<ProjectStyleSnapshot>().makeStyle();
  FCPXMLGenerator::Style expected;  // the defaults of every absent key
  // The stored CN font name comes out as the SC name. enFont is not set here, so the stored
  // "InaiMathi" has to come out equal to the default.
  expected.zhFont = QStringLiteral("SourceHanSerifSC-Heavy");
  // A colour needs four numbers. [1,0,0] is not read as opaque red but replaced by white.
  expected.zhColor = FCPXMLGenerator::FontColor::white;  // three numbers
  expected.enColor = FCPXMLGenerator::FontColor(0.5, 0.5, 0.5, 1);
  expected.zhSize = 60;
  expected.enSize = 36;
  expected.fontSpacing = -2;
  expected.secondLanguageOnTop = true;
  EXPECT_EQ(bare, expected);
  // These defaults are spelled out because the expected style above is built from the same
  // defaults and would follow a change to them unnoticed.
  EXPECT_EQ(bare.strokeWidth, 3);
  EXPECT_EQ(bare.glowRadius, 8);
  EXPECT_EQ(bare.backgroundColor, FCPXMLGenerator::FontColor(0, 0, 0, 0.56));

  struct Clamp {
    int stored;
    int strokeWidth;
    int glowRadius;
  };
  // The same stored number goes into both fields, which have different limits: stroke width is
  // held to 1 to 8, glow radius to 2 to 20. So 0 gives 1 and 2, 12 gives 8 and 12, 30 gives 8 and
  // 20, and 5 passes unchanged.
  for (const Clamp& c : {Clamp{0, 1, 2}, Clamp{12, 8, 12}, Clamp{1, 1, 2}, Clamp{30, 8, 20}, Clamp{5, 5, 5}}) {
    json j = stored;
    j["strokeWidth"] = c.stored;
    j["glowRadius"] = c.stored;
    j["glowColor"] = json::array({0.1, 0.2});  // an optional colour of another length: white too
    const FCPXMLGenerator::Style s = j.get<ProjectStyleSnapshot>().makeStyle();
    EXPECT_EQ(s.strokeWidth, c.strokeWidth) << c.stored;
    EXPECT_EQ(s.glowRadius, c.glowRadius) << c.stored;
    EXPECT_EQ(s.glowColor, FCPXMLGenerator::FontColor::white);
  }

  // A style survives the round trip; posX, posY and maxW only when set.
  FCPXMLGenerator::Style style;
  style.glowEnabled = true;
  style.posY = 880;
  const json written = ProjectStyleSnapshot(style);
  // posY is among the 21 keys because it was set. A new key that is always written raises this
  // number.
  EXPECT_EQ(written.size(), 21u);
  EXPECT_FALSE(written.contains("posX"));
  EXPECT_EQ(written.get<ProjectStyleSnapshot>().makeStyle(), style);
}

TEST(QualityReportSnapshot, StagesAreWrittenInNameOrderAndAbsentValuesReadAsEmpty) {
  // Filled in opposite orders, so equal output below shows that the order of insertion does not
  // reach the file.
  PipelineQualityReport forward, backward;
  for (size_t i = 0; i < PipelineQualityReport::allStages.size(); ++i) {
    forward.completedStages.insert(PipelineQualityReport::allStages[i]);
    // 6 is the last index of the seven stages: round 0 inserts the last one, round 6 the first. It
    // has to change with the number of stages.
    backward.completedStages.insert(PipelineQualityReport::allStages[6 - i]);
  }
  // Sorted by the written name, so "asr" comes first and "timeline" last whatever the order in
  // allStages.
  const json expected = json::array(
      {"asr", "fullRescue", "outputVerification", "rawTrack", "segmentation", "semanticReview", "timeline"});
  EXPECT_EQ(json(ProjectQualityReportSnapshot(forward))["completedStages"], expected);
  EXPECT_EQ(json(ProjectQualityReportSnapshot(backward))["completedStages"], expected);

  json j = ProjectQualityReportSnapshot(forward);
  EXPECT_EQ(j["semanticAudioRescueCount"], 0) << "always written";
  // Uses contains because operator[] on a mutable json would add the missing key.
  EXPECT_FALSE(j.contains("asrEngine"));
  EXPECT_FALSE(j.contains("failedStage"));
  // The writer puts both keys in every report, but the reader does without them: a missing set
  // reads as empty and a missing count as 0.
  j.erase("completedStages");
  j.erase("semanticAudioRescueCount");
  const PipelineQualityReport back = j.get<ProjectQualityReportSnapshot>().makeReport();
  EXPECT_TRUE(back.completedStages.empty());
  EXPECT_EQ(back.semanticAudioRescueCount, 0);

  // Sets the optional values that were absent above, so this round trip covers the other branch of
  // each.
  PipelineQualityReport full = forward;
  full.suspectRanges = {{2, 4}};
  full.failedStage = Stage::semanticReview;
  full.asrEngine = ASREngine::whisperQuality;
  full.semanticCorrections = {ContextualASRCorrector::Change(3, QStringLiteral("在"), QStringLiteral("再"))};
  full.semanticAudioRescueCount = 4;
  const PipelineQualityReport again =
      json(ProjectQualityReportSnapshot(full)).get<ProjectQualityReportSnapshot>().makeReport();
  EXPECT_EQ(again.completedStages, full.completedStages);
  EXPECT_EQ(again.suspectRanges, full.suspectRanges);
  EXPECT_EQ(again.failedStage, full.failedStage);
  EXPECT_EQ(again.asrEngine, full.asrEngine);
  EXPECT_EQ(again.semanticCorrections, full.semanticCorrections);
  EXPECT_EQ(again.semanticAudioRescueCount, 4);
}

TEST(RecognitionCheckpointRecord, SpeechRegionsAbsentOrEmptyStayApart) {
  RecognitionCheckpoint c;
  c.identity = QString(64, u'b');
  c.requestID = QString(32, u'C');
  c.mediaInfo = ProjectMediaInfoSnapshot(MediaProbe::Info(5.5));
  json j = c;
  EXPECT_FALSE(j.contains("speechRegions"));
  EXPECT_FALSE(j.get<RecognitionCheckpoint>().speechRegions.has_value());
  // Creates a list that is present and empty. From here on the key must be written as [] and read
  // back as a value, not as absent.
  c.speechRegions.emplace();
  j = c;
  EXPECT_EQ(j["speechRegions"], json::array());
  EXPECT_TRUE(j.get<RecognitionCheckpoint>().speechRegions.has_value());
  // A medium with only a duration writes that one key; the other values are left out, neither null
  // nor 0.
  EXPECT_EQ(j["mediaInfo"], json::parse(R"({"duration":5.5})"));

  const MediaProbe::Info video(60, 25, 1280, 720);
  EXPECT_EQ(json(ProjectMediaInfoSnapshot(video)).get<ProjectMediaInfoSnapshot>().makeInfo(), video);
}

}  // namespace
}  // namespace vorlane
