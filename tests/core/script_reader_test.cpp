/*
 * Tests how script files become text: plain UTF-8 files, zip-based Word files unpacked by an
 * external program, and older Word or RTF files handed to external converters. Most tests write
 * bytes into a temporary folder and pass the path to expectRead, which calls readRaw and compares
 * the text or the error with an Expect value. Shell scripts stand in for the external programs
 * where a test needs them to hang, flood, crash or refuse, while other tests run with the default
 * options. The last tests need no files: they check clean(), which turns raw text into script
 * lines, and the list of supported extensions.
 */
#include "core/script_reader.h"

#include "support/document_fixtures.h"
#include "support/resource_use.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

// Readable failure messages; internal linkage, found by argument lookup.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vorlane {
namespace {

using test::storedZip;
using test::word97Document;
using test::writeFile;
using test::writeScript;
using ReaderCase = ScriptReader::ReaderError::Case;
using FileCase = ScriptReader::FileError::Case;

// The body goes in as raw markup, so a caller that wants a literal "<" or "&" in the text has to
// write the entity itself.
QByteArray documentXml(const QString& body) {
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                         "<w:body>") +
          body + QStringLiteral("</w:body></w:document>"))
      .toUtf8();
}

// A minimal container: the reader takes its text from word/document.xml, and the content-types
// entry is only a stub.
QByteArray docx(const QString& body) {
  return storedZip({{QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>")},
                    {QStringLiteral("word/document.xml"), documentXml(body)}});
}

// What a read is expected to give: the text, or the error case.
struct Expect {
  // Exactly one of the three fields is set, through text() or fails() below. An optional is needed
  // because an empty string is a valid successful result, as for an empty text file.
  std::optional<QString> text;
  std::optional<ReaderCase> readerError;
  std::optional<FileCase> fileError;
};

// The text's UTF-16 code units, low byte first or high byte first.
QByteArray utf16(const QString& text, bool littleEndian) {
  // No byte order mark is added; callers prepend one when they want it. For example 大 (0x5927)
  // becomes 27 59 with the low byte first and 59 27 with the high byte first.
  QByteArray bytes;
  for (const QChar c : text) {
    const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
    bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
  }
  return bytes;
}

Expect text(const QString& t) { return {t, std::nullopt, std::nullopt}; }
// The two overloads differ only in the enum type, so the kind of case passed decides which
// exception class the test expects.
Expect fails(ReaderCase c) { return {std::nullopt, c, std::nullopt}; }
Expect fails(FileCase c) { return {std::nullopt, std::nullopt, c}; }

// Reads the file and holds the outcome against the expectation. A failing ASSERT leaves only this
// function, so a caller's loop still goes on to its next case. An exception of another type is not
// caught here and ends the calling test as a failure.
void expectRead(const QString& path, const ScriptReader::Options& options, const Expect& expect,
                const std::string& label) {
  SCOPED_TRACE(label);
  try {
    const QString got = ScriptReader::readRaw(path, options);
    // Must stop here when an error was expected, since the next line dereferences the optional.
    // The ASSERTs in the two handlers guard their dereferences in the same way.
    ASSERT_TRUE(expect.text.has_value()) << "read succeeded with: " << got.toStdString();
    EXPECT_EQ(got, *expect.text);
  } catch (const ScriptReader::ReaderError& e) {
    ASSERT_TRUE(expect.readerError.has_value()) << e.what();
    EXPECT_EQ(e.errorCase(), *expect.readerError) << e.what();
    // A ReaderError carries the path exactly as it was passed in and an empty message, whereas a
    // FileError must bring a message of its own.
    EXPECT_EQ(e.path(), path);
    EXPECT_TRUE(e.message().isEmpty());
  } catch (const ScriptReader::FileError& e) {
    ASSERT_TRUE(expect.fileError.has_value()) << e.what();
    EXPECT_EQ(e.errorCase(), *expect.fileError) << e.what();
    EXPECT_FALSE(e.message().isEmpty());
  }
}

// GoogleTest builds a new fixture object for each test, so each one gets its own folder and file
// names may repeat between tests.
class ScriptReaderTest : public ::testing::Test {
 protected:
  // Only composes the path and creates nothing, which is how tests name files that must not exist.
  QString file(const QString& name) const { return dir.filePath(name); }

  QString put(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(writeFile(path, bytes)) << path.toStdString();
    return path;
  }

  // A fake converter in the test's folder.
  QString fake(const QString& name, const QByteArray& body) const {
    // The callers pass shell commands as the body; the returned path goes into one of the program
    // options.
    const QString path = file(name);
    EXPECT_TRUE(writeScript(path, body)) << path.toStdString();
    return path;
  }

  QTemporaryDir dir;
};

TEST_F(ScriptReaderTest, PlainTextIsDecodedAsUtf8Only) {
  // Leading spaces, a CRLF and a trailing space are there on purpose: any trimming or line end
  // conversion of plain text would change the result.
  const QString content = QStringLiteral("  第一行\r\n第二行 \n");
  // UTF-16 whose every byte is below 0x80 (大 is 0x5927) reads as valid UTF-8.
  const QString cue = QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\n大好天\n");
  // QStringLiteral takes its length from the array, so the embedded NULs are kept and the string
  // has 11 code units.
  const QString stray = QStringLiteral("第一\0行\n第二行\n\0\0");
  // Several rows look almost valid. Cutting one byte off 字幕 leaves five of six bytes, an
  // unfinished sequence, and ED A0 80 encodes a surrogate, which UTF-8 forbids. The UTF-16 rows
  // without a mark would pass a pure validity check, since their bytes are all below 0x80, so they
  // must be told from text with a few stray NULs in another way.
  struct Case {
    const char* name;
    QByteArray bytes;
    Expect expect;
  } cases[] = {
      {"NOTES.TXT", content.toUtf8(), text(content)},  // untouched: cleaning is read()'s job
      {"script.md", content.toUtf8(), text(content)},
      {"no-extension", content.toUtf8(), text(content)},
      {"bom.txt", QByteArray("\xEF\xBB\xBF") + content.toUtf8(), text(content)},
      {"empty.txt", QByteArray(), text(QString())},
      {"latin1.txt", QByteArray("caf\xE9 na\xEFve"), fails(FileCase::notUTF8)},
      {"truncated.txt", QStringLiteral("字幕").toUtf8().chopped(1), fails(FileCase::notUTF8)},
      {"surrogate.txt", QByteArray("\xED\xA0\x80"), fails(FileCase::notUTF8)},
      {"utf16le-bom.srt", QByteArray("\xFF\xFE") + utf16(cue, true), fails(FileCase::notUTF8)},
      {"utf16be-bom.srt", QByteArray("\xFE\xFF") + utf16(cue, false), fails(FileCase::notUTF8)},
      {"utf16le.srt", utf16(cue, true), fails(FileCase::notUTF8)},
      {"utf16be.srt", utf16(cue, false), fails(FileCase::notUTF8)},
      {"utf16le-one-line.txt", utf16(QStringLiteral("Hello\n"), true), fails(FileCase::notUTF8)},
      // Stray NULs in UTF-8 text are the text's (the subtitle reader drops them).
      {"stray-nul.txt", stray.toUtf8(), text(stray)},
  };
  for (const Case& c : cases) expectRead(put(QString::fromUtf8(c.name), c.bytes), {}, c.expect, c.name);

  expectRead(file(QStringLiteral("missing.txt")), {}, fails(FileCase::unreadable), "missing file");
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
  expectRead(file(QStringLiteral("folder.txt")), {}, fails(FileCase::unreadable), "a folder");
}

TEST_F(ScriptReaderTest, DocxParagraphsJoinRunsAndDecodeEntities) {
  // Paragraphs that are empty or hold only spaces leave no line behind. In the entity row
  // "&amp;lt;" must end as "&lt;"; decoding "&amp;" first and "&lt;" afterwards would wrongly give
  // "<". A document without text runs is a success with empty text, not an error.
  struct Case {
    const char* label;
    QString body;
    QString expected;
  } cases[] = {
      {"runs of one paragraph join without separator",
       QStringLiteral("<w:p><w:r><w:t>字幕</w:t></w:r><w:r><w:t xml:space=\"preserve\"> 制作</w:t></w:r></w:p>"),
       QStringLiteral("字幕 制作")},
      {"an empty paragraph between two gives two lines",
       QStringLiteral("<w:p><w:r><w:t>第一段</w:t></w:r></w:p><w:p/><w:p><w:r><w:t>   </w:t></w:r></w:p>"
                      "<w:p><w:r><w:t>第二段</w:t></w:r></w:p>"),
       QStringLiteral("第一段\n第二段")},
      {"paragraph text is trimmed",
       QStringLiteral("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
                      "<w:t xml:space=\"preserve\">  居中 \n</w:t></w:r></w:p>"),
       QStringLiteral("居中")},
      {"entities are decoded once; numeric references stay",
       QStringLiteral("<w:p><w:r><w:t>&quot;A&quot; &apos;b&apos; 1&lt;2&gt;0 &amp;lt; &amp;amp; &#x4E2D;</w:t></w:r></w:p>"),
       QStringLiteral("\"A\" 'b' 1<2>0 &lt; &amp; &#x4E2D;")},
      {"no text runs gives the empty text", QStringLiteral("<w:p><w:r><w:drawing/></w:r></w:p><w:p/>"), QString()},
  };
  // The cases share one file name, so each put has to replace the previous document.
  for (const Case& c : cases)
    expectRead(put(QStringLiteral("doc.docx"), docx(c.body)), {}, text(c.expected), c.label);
}

TEST_F(ScriptReaderTest, ZipContainersGoThroughUnzipWhateverTheirExtension) {
  const QByteArray zip = docx(QStringLiteral("<w:p><w:r><w:t>容器</w:t></w:r></w:p>"));
  for (const char* name : {"really-docx.doc", "REALLY.WPS", "upper.DOCX"})
    expectRead(put(QString::fromUtf8(name), zip), {}, text(QStringLiteral("容器")), name);

  // The other entry holds a text run as well, so a reader that accepted any XML in the container
  // would return "x" instead of failing.
  const QByteArray noDocument = storedZip({{QStringLiteral("other.xml"), QByteArrayLiteral("<w:t>x</w:t>")}});
  // The container itself unpacks, yet bad UTF-8 inside it counts as unzipFailed and not as the
  // notUTF8 case used for plain text files.
  const QByteArray notUtf8 = storedZip({{QStringLiteral("word/document.xml"), QByteArray("<w:t>\xFF</w:t>")}});
  // A .docx name is enough to choose unzip even for plain text contents, while a .doc is sent
  // there because it begins with the zip signature.
  struct Case {
    const char* name;
    std::optional<QByteArray> bytes;  // none: the file does not exist
  } failing[] = {
      {"no-document.docx", noDocument},
      {"not-utf8.docx", notUtf8},
      {"not-a-zip.docx", QByteArrayLiteral("plain text, not a container")},
      {"PK-but-broken.doc", QByteArrayLiteral("PK\x03\x04 broken")},
      {"missing.docx", std::nullopt},
  };
  for (const Case& c : failing) {
    const QString path = c.bytes ? put(QString::fromUtf8(c.name), *c.bytes) : file(QString::fromUtf8(c.name));
    // A missing .docx reports unzipFailed, unlike a missing .txt, which is a FileError with the
    // case unreadable.
    expectRead(path, {}, fails(ReaderCase::unzipFailed), c.name);
  }
}

TEST_F(ScriptReaderTest, FileNamesAreNeverPatternsOrOptions) {
  // unzip would read "a1.docx" for the pattern "a[1].docx", and a missing
  // "gone.docx" as "gone.docx.zip".
  put(QStringLiteral("a1.docx"), docx(QStringLiteral("<w:p><w:r><w:t>错误的文件</w:t></w:r></w:p>")));
  // The decoy files hold a different text from the right one, so opening the wrong file shows up
  // as a wrong result and not as a chance pass.
  put(QStringLiteral("gone.docx.zip"), docx(QStringLiteral("<w:p><w:r><w:t>错误的文件</w:t></w:r></w:p>")));
  const QString bracketed =
      put(QStringLiteral("a[1].docx"), docx(QStringLiteral("<w:p><w:r><w:t>正确的文件</w:t></w:r></w:p>")));
  expectRead(bracketed, {}, text(QStringLiteral("正确的文件")), "wildcard characters in the name");
  expectRead(file(QStringLiteral("gone.docx")), {}, fails(ReaderCase::unzipFailed), "missing docx");

  // Relative names that look like options.
  put(QStringLiteral("-v.docx"), docx(QStringLiteral("<w:p><w:r><w:t>选项一样的名字</w:t></w:r></w:p>")));
  // In the Word 97 fixture a "\r" ends each paragraph.
  put(QStringLiteral("-h.doc"), word97Document(QStringLiteral("选项一样的名字\r")));
  // The names must reach the programs without a folder in front, or the leading dash would be
  // hidden, so the test moves into the folder. The current directory belongs to the whole process
  // and is put back before the last check.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  expectRead(QStringLiteral("-v.docx"), {}, text(QStringLiteral("选项一样的名字")), "-v.docx");
  // Called directly and not through expectRead, because the converter may add blank space around
  // the text, which is trimmed before comparing.
  const QString converted = ScriptReader::readRaw(QStringLiteral("-h.doc"));
  QDir::setCurrent(previous);
  EXPECT_EQ(converted.trimmed(), QStringLiteral("选项一样的名字"));
}

TEST_F(ScriptReaderTest, WordDocumentsAreConvertedWithOneLinePerParagraph) {
  // Six characters times 30 gives a 180-character paragraph, long enough to show a converter that
  // wraps its output at a line width.
  const QString longParagraph = QStringLiteral("这一段很长，").repeated(30);
  const QString path =
      put(QStringLiteral("script.doc"),
          word97Document(QStringLiteral("第一段 Hello\r") + longParagraph + QStringLiteral("\r最后一段\r")));
  const QString raw = ScriptReader::readRaw(path);
  // Checked on the raw text, because clean() also turns "\r" into "\n" and would hide a leftover
  // one.
  EXPECT_FALSE(raw.contains(QLatin1Char('\r')));
  EXPECT_EQ(ScriptReader::clean(raw), QStringLiteral("第一段 Hello\n") + longParagraph + QStringLiteral("\n最后一段"));
  // Ties the two entry points together: read() has to equal clean() applied to the result of
  // readRaw().
  EXPECT_EQ(ScriptReader::read(path), ScriptReader::clean(raw));

  // Word also saves RTF as .doc; the converter reads it, and its "\r\n"
  // line ends become "\n".
  const QString rtf = put(QStringLiteral("rich.doc"),
                          QByteArrayLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}}\\f0 Hello\\par World\\par}"));
  EXPECT_EQ(ScriptReader::clean(ScriptReader::readRaw(rtf)), QStringLiteral("Hello\nWorld"));
}

TEST_F(ScriptReaderTest, OnlyCompoundDocumentsAndRtfAreConverted) {
  // The converters would render any bytes as "text"; what is neither a zip
  // container, a compound document nor RTF never reaches them.
  QByteArray random(4096, 0);
  // The product is unsigned and wraps in a defined way, so the bytes are the same on every run and
  // a failure can be repeated.
  for (int i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
  // Fixes the first byte so that the data cannot begin like a zip container ("P"), a compound
  // document (0xD0) or RTF ("{").
  random[0] = 'x';
  ScriptReader::Options options;
  // This converter succeeds with any input. If one of the files below reached it, the read would
  // return text and expectRead would report that.
  options.antiwordProgram = fake(QStringLiteral("antiword"), "printf '转换了\n'");
  options.catdocProgram = options.antiwordProgram;
  // The half signature has only the first four of the eight bytes that open a compound document.
  // The .wps row shows that readable text under a Word extension is refused too, not taken as
  // plain text.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"random.doc", random},
      {"plain.wps", QByteArrayLiteral("line one\r\nline two\r\n")},
      {"half-signature.doc", QByteArrayLiteral("\xD0\xCF\x11\xE0 not really")},
      {"empty.doc", QByteArray()},
  };
  for (const auto& c : cases) expectRead(put(QString::fromUtf8(c.name), c.bytes), options, fails(ReaderCase::convertFailed), c.name);
  expectRead(file(QStringLiteral("missing.doc")), options, fails(ReaderCase::convertFailed), "missing.doc");
}

TEST_F(ScriptReaderTest, TextFilesBeyondTheSizeLimitAreRefusedBeforeReading) {
  constexpr qint64 limit = ScriptReader::maxTextFileBytes;
  constexpr qint64 twoGB = 2LL * 1024 * 1024 * 1024;
  // The peak is a high-water mark that never falls, so the difference taken later shows only
  // growth beyond what earlier tests already used.
  const std::int64_t peakBefore = test::peakResidentBytes();
  struct Case {
    const char* name;
    qint64 bytes;
    bool asSubtitle;  // through readUTF8Text, as a subtitle import reads
  } cases[] = {
      {"huge.srt", twoGB, true},     {"huge.txt", twoGB, false}, {"huge.md", twoGB, false},
      {"just-over.srt", limit + 1, true}, {"just-over.txt", limit + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = file(QString::fromUtf8(c.name));
    // A sparse file has the full length but takes almost no disk space, so 2 GB cases are cheap to
    // set up.
    ASSERT_TRUE(test::makeSparseFile(path, c.bytes));
    const auto started = std::chrono::steady_clock::now();
    try {
      // Both entry points must apply the limit. The result is dropped, because returning at all is
      // the failure reported on the next line.
      c.asSubtitle ? ScriptReader::readUTF8Text(path) : ScriptReader::readRaw(path);
      ADD_FAILURE() << "read";
    } catch (const ScriptReader::FileError& e) {
      EXPECT_EQ(e.errorCase(), FileCase::tooLarge) << e.what();
      EXPECT_TRUE(e.message().contains(path)) << e.what();
      EXPECT_TRUE(e.message().contains(QStringLiteral("太大"))) << e.what();
    }
    // Together with the memory check below, the time bound shows that the refusal comes from the
    // file's size and not from loading it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  }
  EXPECT_LT(test::peakResidentBytes() - peakBefore, 32LL * 1024 * 1024) << "the files were read";

  // The limit itself is still read.
  const QString atLimit = file(QStringLiteral("at-limit.txt"));
  // This has to come after the memory check, since the file really is loaded. Its holes read as
  // NUL bytes, each of which decodes to one UTF-16 unit, so the text length equals the byte count.
  ASSERT_TRUE(test::makeSparseFile(atLimit, limit));
  EXPECT_EQ(ScriptReader::readRaw(atLimit).size(), limit);
}

TEST_F(ScriptReaderTest, OnlyRegularFilesAreRead) {
  // A link to an endless device or a FIFO fails at once: nothing is read
  // from them, and a FIFO is never opened (that would block).
  for (const char* name : {"zero.txt", "zero.doc", "zero.docx"})
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file(QString::fromUtf8(name))));
  for (const char* name : {"fifo.txt", "fifo.doc", "fifo.docx"})
    ASSERT_EQ(::mkfifo(QFile::encodeName(file(QString::fromUtf8(name))).constData(), 0600), 0);
  // All three extensions expect a FileError here, although a missing .doc or .docx gives a
  // ReaderError: the file type is judged before any program is chosen.
  for (const char* name : {"zero.txt", "zero.doc", "zero.docx", "fifo.txt", "fifo.doc", "fifo.docx"}) {
    const QString path = file(QString::fromUtf8(name));
    // The read runs on its own thread so that a blocked one can be noticed. expectRead sets its
    // trace inside that thread, where GoogleTest keeps traces separately.
    auto read = std::async(std::launch::async, [path] { expectRead(path, {}, fails(FileCase::unreadable), path.toStdString()); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << name << " blocked";
      // Opening the writing end lets the blocked open return, and closing it at the end of this
      // block gives the reader end of file. Without that, get() below would wait forever.
      QFile unblock(path);  // let a reader blocked in open go on
      (void)unblock.open(QIODevice::WriteOnly);
    }
    read.get();
  }
  // A link to a regular file is fine.
  ASSERT_TRUE(QFile::link(put(QStringLiteral("real.txt"), "正文"), file(QStringLiteral("link.txt"))));
  expectRead(file(QStringLiteral("link.txt")), {}, text(QStringLiteral("正文")), "link to a file");
}

TEST_F(ScriptReaderTest, MisbehavingConvertersFailWithoutHanging) {
  // The complete eight-byte signature gets the file past the content check, so the converters are
  // started. The rest does not matter, as the fakes never read it.
  const QString doc =
      put(QStringLiteral("script.doc"), QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not really"));
  const QString missing = file(QStringLiteral("no-such-program"));
  // Exits with an error and explains itself on standard error, as a converter does with a file it
  // cannot handle.
  const QByteArray refuses = "echo 'not a Word document' >&2\nexit 1";
  // Two million bytes are more than a pipe holds, so the script gets to its output only if
  // standard error is drained meanwhile. They also exceed the output cap set below, so the
  // expected success shows that standard error does not count towards it.
  const QByteArray floodsStderr = "head -c 2000000 /dev/zero >&2\nprintf '正文\\r\\n'";
  // With exec the sleep replaces the shell, so stopping the started process stops the sleep itself
  // and leaves no child behind holding the pipes.
  const QByteArray hangs = "exec sleep 30";
  const QByteArray floodsStdout = "exec yes 字幕字幕字幕";
  const QByteArray invalidUtf8 = "printf '\\377\\376\\n'";
  const QByteArray blank = "printf '  \\n\\t\\n'";
  // Prints half a result and then kills itself; what was printed before a crash must not be taken
  // as the document.
  const QByteArray crashes = "printf '半句'\nkill -9 $$";
  // Holds both "\r\n" and a lone "\r"; each must become a single "\n", giving "备用\n转换\n".
  const QByteArray works = "printf '备用\\r\\n转换\\r'";

  // A converter that refuses or cannot be started hands over to the second one. A timeout or too
  // much output ends the read at once: those rows pair the fault with a working catdoc and still
  // expect failure. Only when neither program starts is the error launchFailed.
  struct Case {
    const char* label;
    QByteArray antiword;  // empty: the program does not exist
    QByteArray catdoc;
    Expect expect;
  } cases[] = {
      {"antiword refuses, catdoc converts", refuses, works, text(QStringLiteral("备用\n转换\n"))},
      {"antiword missing, catdoc converts", {}, works, text(QStringLiteral("备用\n转换\n"))},
      {"a flood on standard error does not block", floodsStderr, refuses, text(QStringLiteral("正文\n"))},
      {"a hanging converter times out, no second try", hangs, works, fails(ReaderCase::convertFailed)},
      {"endless output hits the size cap, no second try", floodsStdout, works, fails(ReaderCase::convertFailed)},
      {"invalid UTF-8 from both", invalidUtf8, invalidUtf8, fails(ReaderCase::convertFailed)},
      {"only whitespace from both", blank, blank, fails(ReaderCase::convertFailed)},
      {"killed by a signal, then refused", crashes, refuses, fails(ReaderCase::convertFailed)},
      {"both refuse", refuses, refuses, fails(ReaderCase::convertFailed)},
      {"neither can be started", {}, {}, fails(FileCase::launchFailed)},
  };
  int n = 0;
  for (const Case& c : cases) {
    ScriptReader::Options options;
    // Far below the 30 seconds of the hanging script, so that row ends by the timeout and the test
    // stays short.
    options.timeout = std::chrono::milliseconds(500);
    options.maxOutputBytes = 1 << 20;
    // The number goes into the script names, so each case runs its own files, such as antiword-1
    // and catdoc-1.
    ++n;
    options.antiwordProgram =
        c.antiword.isEmpty() ? missing : fake(QStringLiteral("antiword-%1").arg(n), c.antiword);
    options.catdocProgram = c.catdoc.isEmpty() ? missing : fake(QStringLiteral("catdoc-%1").arg(n), c.catdoc);
    expectRead(doc, options, c.expect, c.label);
  }
}

TEST_F(ScriptReaderTest, MisbehavingUnzipFailsWithoutHanging) {
  // Not a real container, but the .docx name alone leads to unzip, and the fake decides the
  // outcome.
  const QString path = put(QStringLiteral("script.docx"), QByteArrayLiteral("PK"));
  // Neither a run element nor the document envelope is present; a text element inside a paragraph
  // is enough for the reader.
  const QByteArray xml = "printf '<w:p><w:t>解压</w:t></w:p>'";
  // Complete output does not make up for a bad ending: exit code 11 and a kill after printing
  // valid XML both fail. Unzip has no substitute, so failing to start it gives launchFailed
  // straight away.
  struct Case {
    const char* label;
    QByteArray unzip;  // empty: the program does not exist
    Expect expect;
  } cases[] = {
      {"output after a flood on standard error",
       "head -c 2000000 /dev/zero >&2\n" + xml, text(QStringLiteral("解压"))},
      {"non-zero exit", xml + "\nexit 11", fails(ReaderCase::unzipFailed)},
      {"hangs", "exec sleep 30", fails(ReaderCase::unzipFailed)},
      {"endless output", "exec yes '<w:t>炸弹</w:t>'", fails(ReaderCase::unzipFailed)},
      {"killed by a signal", xml + "\nkill -9 $$", fails(ReaderCase::unzipFailed)},
      {"cannot be started", {}, fails(FileCase::launchFailed)},
  };
  int n = 0;
  for (const Case& c : cases) {
    ScriptReader::Options options;
    options.timeout = std::chrono::milliseconds(500);
    options.maxOutputBytes = 1 << 20;
    // The counter moves only when a script is written; the row without one points to a path that
    // is never created.
    options.unzipProgram = c.unzip.isEmpty() ? file(QStringLiteral("no-such-unzip"))
                                             : fake(QStringLiteral("unzip-%1").arg(++n), c.unzip);
    expectRead(path, options, c.expect, c.label);
  }
}

TEST(ScriptReaderClean, NormalisesScriptText) {
  // With the question mark this makes 19 scalars, under the limit of 20, so the line is dropped;
  // counted in UTF-16 units it would be 37 and stay.
  const QString astral = QStringLiteral("𠀀").repeated(18);          // 18 scalars, 36 UTF-16 units
  // The opposite check: with the question mark there are 21 scalars, so the line stays, though it
  // is only 11 visible characters.
  const QString combining = QStringLiteral("e\u0301").repeated(10);  // 20 scalars, 10 characters
  // The rows fix the order of steps. Notes in 【】 go first, even across line breaks, so
  // "开头【注\n释\n】结尾" becomes one line. Then lines are trimmed and blank ones removed. Last, the
  // first remaining line is dropped if it contains a full-width ？ and has fewer than 20 scalars;
  // this happens once, so a second question stays.
  struct Case {
    const char* label;
    QString input;
    QString expected;
  } cases[] = {
      {"note, blank line and padding", QStringLiteral("【旁白】大家好\n\n  欢迎收看  "), QStringLiteral("大家好\n欢迎收看")},
      {"short first-line question", QStringLiteral("今天讲什么？\n第一段"), QStringLiteral("第一段")},
      {"question of 19 scalars is dropped", QStringLiteral("一二三四五六七八九十一二三四五六七八？\n正文"),
       QStringLiteral("正文")},
      {"question of 20 scalars stays", QStringLiteral("一二三四五六七八九十一二三四五六七八九？\n正文"),
       QStringLiteral("一二三四五六七八九十一二三四五六七八九？\n正文")},
      {"question of 21 scalars stays", QStringLiteral("今天我们一起来认真讲讲为什么天空是蓝色的？"),
       QStringLiteral("今天我们一起来认真讲讲为什么天空是蓝色的？")},
      {"the limit counts scalars, not UTF-16 units", astral + QStringLiteral("？\n正文"), QStringLiteral("正文")},
      {"the limit counts scalars, not characters", combining + QStringLiteral("？\n正文"),
       combining + QStringLiteral("？\n正文")},
      {"question mark inside the line", QStringLiteral("为什么？因为\n正文"), QStringLiteral("正文")},
      {"first line found after blank lines", QStringLiteral("\n \n  问题？\n正文"), QStringLiteral("正文")},
      {"only the first line is tested", QStringLiteral("第一行\n问题？"), QStringLiteral("第一行\n问题？")},
      {"only one line is dropped", QStringLiteral("问？\n再问？\n正文"), QStringLiteral("再问？\n正文")},
      {"half-width question mark is not a title", QStringLiteral("Why?\n正文"), QStringLiteral("Why?\n正文")},
      {"only a note", QStringLiteral("【注释】"), QString()},
      {"note across lines joins its neighbours", QStringLiteral("开头【注\n释\n】结尾\n下一行"),
       QStringLiteral("开头结尾\n下一行")},
      {"unclosed bracket stays", QStringLiteral("【未闭合\n正文"), QStringLiteral("【未闭合\n正文")},
      {"the question test comes after notes are gone", QStringLiteral("【注】今天讲什么？\n正文"), QStringLiteral("正文")},
      {"every line break kind", QStringLiteral("甲\r\n乙\r丙\u2028丁\u0085戊\u2029己\x0B庚\x0C辛"),
       QStringLiteral("甲\n乙\n丙\n丁\n戊\n己\n庚\n辛")},
      {"ideographic and other spaces are trimmed", QStringLiteral("\u3000\t正 文\u00A0\n\u2003"),
       QStringLiteral("正 文")},
      {"empty", QString(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptReader::clean(c.input), c.expected) << c.label;
}

TEST(ScriptReaderExtensions, OfferedInMenuOrder) {
  // The list comparison is by position, so reordering the extensions fails here just as adding or
  // removing one does.
  EXPECT_EQ(ScriptReader::supportedExtensions,
            QStringList({QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("wps"), QStringLiteral("txt"),
                         QStringLiteral("md")}));
}

}  // namespace
}  // namespace vorlane
