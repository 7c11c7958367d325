/*
 * Runs Updater::download against a scripted local service and checks the archive, the progress
 * values, the errors and what stays on disk. offerFor() makes an offer whose digest and URL match
 * a generated body, options() sends the download into the fixture's own temporary folder, and
 * leftOver() lists that folder, so an empty list shows that a failed or cancelled download removed
 * its files. A reply has to be scripted before the download that needs it. The call blocks until
 * the download ends, so cancelling midway takes a second thread.
 */
#include "update/updater.h"

#include <gtest/gtest.h>

#include "core/cancellation_token.h"
#include "platform/digest/sha256.h"
#include "service_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <thread>

namespace vorlane {
namespace {

using test::FakeService;
using Reply = FakeService::Reply;
using Updater::UpdateInfo;
using Updater::UpdaterError;

// The same size gives the same bytes. The second term breaks the 256-byte cycle of the first: byte
// 3 is 137 but byte 4099, at the same point of the cycle, is 138, so swapped blocks do not go
// unnoticed.
QByteArray bytes(qint64 size) {
  QByteArray data(size, Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i) data[i] = char((i * 131 + i / 4099) & 0xff);
  return data;
}

QString digestOf(const QByteArray& data) {
  Sha256Hasher hasher;
  hasher.addData(data);
  return QString::fromLatin1(hasher.result().toHex());
}

Reply archiveReply(int status, const QByteArray& body) {
  return Reply::raw(status, body, "application/zip");
}

class UpdateDownloadTest : public test::FakeServiceTest {
 protected:
  // A negative sizeBytes stands for the body's size, so a test that wants a negative size in the
  // offer must set the field afterwards.
  UpdateInfo offerFor(const QByteArray& body, qint64 sizeBytes = -1) {
    UpdateInfo info;
    info.version = QStringLiteral("1.5.0");
    info.build = 150;
    info.downloadURL = QUrl(service_.baseURL() + QStringLiteral("/vorlane-150.zip"));
    info.sha256 = digestOf(body);
    info.sizeBytes = sizeBytes < 0 ? body.size() : sizeBytes;
    return info;
  }
  Updater::DownloadOptions options() const {
    Updater::DownloadOptions o;
    o.temporaryFolder = temp_.path();
    return o;
  }
  // Hidden entries are included so that a leftover dot file counts too.
  QStringList leftOver() const { return QDir(temp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
  // Flattens the error to kind.case:message so that one comparison covers all three; "none" means
  // the download succeeded. Exceptions not derived from Error pass through.
  std::string failure(const UpdateInfo& info, const Updater::DownloadOptions& o,
                      const std::shared_ptr<CancellationToken>& token = nullptr) {
    try {
      Updater::download(info, nullptr, token, o);
    } catch (const Error& e) {
      return e.kind() + "." + e.caseName() + ":" + e.message().toStdString();
    }
    return "none";
  }

  QTemporaryDir temp_;
};

TEST_F(UpdateDownloadTest, VerifiedArchiveInAPrivateFolderOfItsOwnWithProgressPerBlock) {
  const QByteArray body = bytes(3 * Updater::kDownloadBlockBytes);
  service_.script(QStringLiteral("/vorlane-150.zip"), archiveReply(200, body));
  std::vector<double> seen;
  // An offered size of 1 byte would push every report to the cap of 1.0 if it were used.
  const QString path = Updater::download(offerFor(body, 1), [&](double f) { seen.push_back(f); }, nullptr, options());

  // The announced length, not the offer's size, scales the progress.
  EXPECT_EQ(seen, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0, 1.0}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), body);
  const QFileInfo archive(path);
  EXPECT_EQ(archive.fileName(), QStringLiteral("update.zip"));
  const QString folder = archive.absolutePath();
  EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(temp_.path()).absolutePath());
  // For build 150 the prefix is 19 characters long, and a UUID without braces adds 36.
  const QString name = QFileInfo(folder).fileName();
  ASSERT_TRUE(name.startsWith(QStringLiteral("vorlane-update-150-")));
  EXPECT_FALSE(QUuid::fromString(QStringView(name).mid(19)).isNull());
  EXPECT_EQ(name.size(), 19 + 36);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  // Only the owner may enter, list or change the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A second download of the same build never shares the folder.
  const QString again = Updater::download(offerFor(body), nullptr, nullptr, options());
  EXPECT_NE(QFileInfo(again).absolutePath(), folder);
  EXPECT_EQ(leftOver().size(), 2);
}

TEST_F(UpdateDownloadTest, SmallArchivesReportOnlyTheEndAndCaseOfTheDigestDoesNotMatter) {
  // Less than one block, so no block report comes before the final 1.0.
  const QByteArray body = bytes(1000);
  service_.script(QStringLiteral("/vorlane-150.zip"), archiveReply(200, body));
  // Parsing lower-cases the offer's digest, so an upper-case one still matches.
  nlohmann::json offer = {{"version", "1.5.0"},
                          {"build", 150},
                          {"downloadURL", "https://downloads.example.com/vorlane-150.zip"},
                          {"sha256", digestOf(body).toUpper().toStdString()},
                          {"sizeBytes", 0}};
  UpdateInfo info = Updater::parseUpdateInfo(offer);
  // The parsed URL names another host; the download has to go to the local service.
  info.downloadURL = offerFor(body).downloadURL;
  std::vector<double> seen;
  const QString path = Updater::download(info, [&](double f) { seen.push_back(f); }, nullptr, options());
  EXPECT_EQ(seen, std::vector<double>{1.0});
  EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(UpdateDownloadTest, WithoutALengthTheOffersSizeScalesTheProgress) {
  const QByteArray body = bytes(3 * Updater::kDownloadBlockBytes);
  const qint64 mib = Updater::kDownloadBlockBytes;
  struct Case {
    const char* name;
    qint64 sizeBytes;
    std::vector<double> expected;
  };
  // Each of the three blocks reports the bytes so far over the offered size, capped at 1.0, and
  // one more 1.0 follows at the end. With 2 MiB offered that is 1/2, 2/2, 3/2 cut to 1.0, then the
  // final 1.0. A size of zero or less gives no scale, so only the end is reported.
  const std::vector<Case> cases = {
      {"size above the body", 4 * mib, {0.25, 0.5, 0.75, 1.0}},
      {"more arrives than offered", 2 * mib, {0.5, 1.0, 1.0, 1.0}},
      {"no size", 0, {1.0}},
      {"negative size", -1, {1.0}},
  };
  service_.script(QStringLiteral("/vorlane-150.zip"), archiveReply(200, body).withoutLength());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateInfo info = offerFor(body);
    info.sizeBytes = c.sizeBytes;
    std::vector<double> seen;
    const QString path = Updater::download(info, [&](double f) { seen.push_back(f); }, nullptr, options());
    EXPECT_EQ(seen, c.expected);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), body.size());
  }
}

TEST_F(UpdateDownloadTest, FailuresLeaveNothingOnDisk) {
  const QByteArray body = bytes(Updater::kDownloadBlockBytes + 5000);
  struct Case {
    const char* name;
    Reply reply;
    std::string expected;
    qint64 maximum = qint64(2) << 30;
    bool tamper = false;
  };
  // The body is one block and 5000 bytes. A limit one byte below that is passed only after the
  // first block, while 4096 is passed inside it, so both places are covered. A 206 is refused
  // although its body is the whole archive.
  const std::vector<Case> cases = {
      {"tampered", archiveReply(200, body), "Updater.UpdaterError.checksumMismatch:安装包校验失败，已放弃本次更新",
       qint64(2) << 30, true},
      {"partial content", archiveReply(206, body), "Updater.UpdaterError.downloadFailed:下载更新失败：HTTP 206"},
      {"not modified", archiveReply(304, QByteArray()), "Updater.UpdaterError.downloadFailed:下载更新失败：HTTP 304"},
      {"missing", archiveReply(404, "no"), "Updater.UpdaterError.downloadFailed:下载更新失败：HTTP 404"},
      {"announced too large", archiveReply(200, body),
       "Updater.UpdaterError.downloadFailed:下载更新失败：安装包大小超出上限", body.size() - 1},
      // Without a length only the bytes that arrive can tell, block by block.
      {"delivered too large", archiveReply(200, body).withoutLength(),
       "Updater.UpdaterError.downloadFailed:下载更新失败：安装包大小超出上限", body.size() - 1},
      {"delivered too large within the first block", archiveReply(200, body).withoutLength(),
       "Updater.UpdaterError.downloadFailed:下载更新失败：安装包大小超出上限", 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.script(QStringLiteral("/vorlane-150.zip"), c.reply);
    UpdateInfo info = offerFor(body);
    // Swapping the first digit keeps the digest well formed, so only the comparison with the
    // received bytes can fail.
    if (c.tamper) info.sha256[0] = info.sha256[0] == u'0' ? u'1' : u'0';
    Updater::DownloadOptions o = options();
    o.maximumBytes = c.maximum;
    EXPECT_EQ(failure(info, o), c.expected);
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
  }

  // Announces a length and closes early.
  Reply cut = archiveReply(200, body);
  cut.kind = Reply::Kind::cutOff;
  service_.script(QStringLiteral("/vorlane-150.zip"), cut);
  // A transport error comes through as it is, not wrapped as downloadFailed.
  EXPECT_EQ(failure(offerFor(body), options()), "HTTPClientSession.TransportError.transport:Connection closed");
  EXPECT_TRUE(leftOver().isEmpty());
}

TEST_F(UpdateDownloadTest, CancellationBeforeAndDuringTheStream) {
  const QByteArray body = bytes(2000);
  auto token = std::make_shared<CancellationToken>();
  token->cancel();
  EXPECT_EQ(failure(offerFor(body), options(), token), "CancellationError.cancelled:");
  EXPECT_TRUE(leftOver().isEmpty());
  // A token cancelled beforehand stops the download before a request is sent.
  EXPECT_TRUE(service_.requests().empty());

  service_.script(QStringLiteral("/vorlane-150.zip"), archiveReply(200, body).held());
  auto during = std::make_shared<CancellationToken>();
  std::thread canceller([&] {
    // The download above sent no request, so the first one seen is this download's, and the cancel
    // lands while the reply is held.
    service_.waitForRequests(1);
    during->cancel();
  });
  EXPECT_EQ(failure(offerFor(body), options(), during), "CancellationError.cancelled:");
  canceller.join();
  // Released only after the download has returned, so the reply cannot be what ended it.
  service_.releaseHeld();
  EXPECT_TRUE(leftOver().isEmpty());
}

TEST_F(UpdateDownloadTest, CancellingASlowStreamStopsItMidway) {
  // 16 MiB in 128 KiB pieces every 20 ms: about three seconds to the end.
  const QByteArray body = bytes(16 * Updater::kDownloadBlockBytes);
  service_.script(QStringLiteral("/vorlane-150.zip"),
                  archiveReply(200, body).trickled(128 * 1024, std::chrono::milliseconds(20)));
  auto token = std::make_shared<CancellationToken>();
  std::promise<void> firstBlock;
  std::atomic<int> calls{0};
  std::thread canceller([&] {
    firstBlock.get_future().wait();
    token->cancel();
  });
  std::vector<double> seen;
  const auto progress = [&](double f) {
    seen.push_back(f);
    // A promise can be set only once; a second set_value would throw.
    if (calls++ == 0) firstBlock.set_value();
  };
  try {
    Updater::download(offerFor(body), progress, token, options());
    ADD_FAILURE() << "the download ran to its end";
  } catch (const CancellationError&) {
  }
  // If no block was reported, the canceller is still waiting and join would never return.
  if (calls == 0) firstBlock.set_value();
  canceller.join();
  ASSERT_FALSE(seen.empty());
  EXPECT_LT(seen.back(), 1.0);
  EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
}

TEST_F(UpdateDownloadTest, DiscardRemovesOnlyADownloadFolder) {
  const QByteArray body = bytes(100);
  service_.script(QStringLiteral("/vorlane-150.zip"), archiveReply(200, body));
  const QString path = Updater::download(offerFor(body), nullptr, nullptr, options());
  const QString folder = QFileInfo(path).absolutePath();
  const QString root = temp_.path();
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const auto makeArchive = [](const QString& at) {
    QDir().mkpath(QFileInfo(at).absolutePath());
    QFile f(at);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  };
  // Each path differs from a real download in one respect, and the loop creates each file first,
  // so a wrong deletion shows.
  const QStringList refused = {
      folder + QStringLiteral("/other.zip"),                                        // not the archive's name
      root + QStringLiteral("/deeper/vorlane-update-150-") + uuid + "/update.zip",  // not directly in the folder
      root + QStringLiteral("/vorlane-keep-150-") + uuid + "/update.zip",           // without the prefix
      root + QStringLiteral("/vorlane-update-150-not-a-uuid/update.zip"),           // without the UUID
  };
  for (const QString& at : refused) {
    SCOPED_TRACE(at.toStdString());
    makeArchive(at);
    Updater::discardDownloadedArchive(at, root);
    EXPECT_TRUE(QFileInfo::exists(at));
  }
  // The loop put this file into the real download folder; removing it leaves the archive alone
  // there before the discard that must succeed.
  QFile(folder + QStringLiteral("/other.zip")).remove();
  // Elsewhere than the temporary folder it was made in.
  Updater::discardDownloadedArchive(path, root + QStringLiteral("/deeper"));
  EXPECT_TRUE(QFileInfo::exists(path));

  // A "/./" in the path must not prevent the match, and the whole folder goes, not just the
  // archive.
  Updater::discardDownloadedArchive(folder + QStringLiteral("/./update.zip"), root);
  EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
}  // namespace vorlane
