/*
 * Tests the model store in two halves, each against a fake service. ModelManifestTest fetches and
 * parses the manifest, then checks how the files on disk and installed.json together decide what
 * is missing or pending. ModelDownloadTest runs ModelStoreClient::download against a
 * ModelFileServer whose faults a test switches between calls, and looks at the requests sent, the
 * progress reported and the files left behind. A download in progress keeps its bytes in a ".part"
 * file with the digest and validator beside it; success leaves just the model and its record, and
 * several tests plant or inspect those side files to check resuming.
 */
#include <gtest/gtest.h>

#include "core/info_dictionary.h"
#include "glossary_test_support.h"
#include "service/account_client.h"
#include "service/http_client_session.h"
#include "stores/remote/model_store_client.h"
#include "support/writer_step_hook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <mutex>
#include <thread>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using Reply = FakeService::Reply;
using RemoteModel = ModelStore::RemoteModel;
using StoreError = ModelStore::StoreError;

// The download writes and reports in blocks of this size, so the expected progress values and
// partial file sizes are multiples of it.
constexpr qint64 MiB = 1'048'576;

// A fixed seed gives each test its own repeatable content, and different seeds keep an old and a
// new file distinguishable.
QByteArray randomBytes(qint64 size, quint32 seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator generator(seed);
  generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

QString hexDigest(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also checks
// that the file exists.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces existing content and needs the folder to exist. A failed ASSERT leaves only this
// helper, not the test that called it.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class ModelManifestTest : public test::GlossaryTest {
 protected:
  void SetUp() override {
    GlossaryTest::SetUp();
    api_.emplace("VORL_API", service_.baseURL().toUtf8());
  }
  void TearDown() override {
    api_.reset();
    GlossaryTest::TearDown();
  }
  // A valid entry that leaves out kind and required and has an upper-case digest and a fractional
  // size, so that parsing it shows the defaults and conversions.
  static json entry() {
    return {{"name", "ggml-small-q5_1"},
            {"revision", 3},
            {"downloadURL", "https://cdn.example.com/m/ggml-small-q5_1.bin"},
            {"sha256", "ABCDEF"},
            {"sizeBytes", 1234.9}};
  }
  FakeService service_;
  std::optional<test::ScopedEnvironment> api_;
};

TEST_F(ModelManifestTest, FetchesAndParsesTheManifestOrFailsAsAWhole) {
  // The request takes its build and version from these values; build is sent as the number 77, not
  // as text.
  InfoDictionary::ScopedOverride info(InfoDictionary::Values{{"CFBundleVersion", "77"}, {"CFBundleShortVersionString", "2.1"}});
  json second = entry();
  second["name"] = "sensevoice-small-int8";
  second["kind"] = "sensevoice";
  second["required"] = false;
  second["sizeBytes"] = 10;
  service_.script("/v1/app/models", Reply::json(200, {{"models", {entry(), second}}}));
  const auto manifest = ModelStoreClient::fetchManifest();
  ASSERT_EQ(manifest.size(), 2u);
  // The missing kind became "whisper" and required became true, the digest was lowered to "abcdef"
  // and 1234.9 was cut to 1234.
  EXPECT_EQ(manifest[0], (RemoteModel{"ggml-small-q5_1", 3, "whisper", true,
                                      QUrl("https://cdn.example.com/m/ggml-small-q5_1.bin"), "abcdef", 1234}));
  EXPECT_EQ(manifest[1].kind, QStringLiteral("sensevoice"));
  EXPECT_FALSE(manifest[1].required);
  const auto request = service_.requests("/v1/app/models").back();
  EXPECT_EQ(request.json(), json({{"platform", "macos"}, {"build", 77}, {"version", "2.1"}}));
  // The manifest is asked for without an account.
  EXPECT_FALSE(request.header("Authorization"));

  // An empty list is a valid manifest, not a format error.
  service_.script("/v1/app/models", Reply::json(200, {{"models", json::array()}}));
  EXPECT_TRUE(ModelStoreClient::fetchManifest().empty());

  // Each row breaks one thing in an otherwise valid entry.
  struct Row {
    const char* name;
    std::function<void(json&)> change;
  };
  // Numbers differ in strictness: a revision of 3.5 is refused, although a size of 1234.9 was
  // accepted above. A name becomes a file name in the model folder, so one with a slash is refused
  // too.
  const std::vector<Row> rows = {
      {"http address", [](json& e) { e["downloadURL"] = "http://cdn.example.com/m.bin"; }},
      {"no scheme", [](json& e) { e["downloadURL"] = "cdn.example.com/m.bin"; }},
      {"size as text", [](json& e) { e["sizeBytes"] = "1234"; }},
      {"no sha256", [](json& e) { e.erase("sha256"); }},
      {"fractional revision", [](json& e) { e["revision"] = 3.5; }},
      {"name with a slash", [](json& e) { e["name"] = "../escape"; }},
      {"empty name", [](json& e) { e["name"] = ""; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    json bad = entry();
    row.change(bad);
    // The good entry comes first, so an error here proves that one bad entry fails the whole fetch
    // instead of being skipped.
    service_.script("/v1/app/models", Reply::json(200, {{"models", {entry(), bad}}}));
    try {
      ModelStoreClient::fetchManifest();
      ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.errorCase(), StoreError::Case::badResponse);
      EXPECT_EQ(e.errorDescription(), QStringLiteral("模型清单响应格式异常"));
    }
  }
  // Valid JSON of the wrong shape: no list at all, text in its place, and a list whose element is
  // not an object.
  for (const json& reply : {json::object(), json{{"models", "none"}}, json{{"models", {1}}}}) {
    service_.script("/v1/app/models", Reply::json(200, reply));
    EXPECT_THROW(ModelStoreClient::fetchManifest(), StoreError);
  }
  // An error status from the service is a ClientError and keeps apart from StoreError, which
  // stands for a reply that arrived but made no sense.
  service_.script("/v1/app/models", Reply::json(503, {{"error", "维护中"}}));
  EXPECT_THROW(ModelStoreClient::fetchManifest(), AccountClient::ClientError);
}

TEST_F(ModelManifestTest, PendingAndMissingFollowWhatIsOnDisk) {
  QTemporaryDir temp;
  const ModelStore::Locations locations{temp.filePath("models"), temp.filePath("resources")};
  QDir().mkpath(locations.directory);
  QDir().mkpath(*locations.resourceDirectory);
  // With both folders empty every production model is missing, and the base models are the two
  // needed first.
  EXPECT_EQ(ModelStore::missingProductionModels(locations), ModelStore::productionModelNames());
  EXPECT_EQ(ModelStore::missingBaseModels(locations),
            (QStringList{"ggml-silero-v5.1.2", "ggml-small-q5_1"}));

  writeAll(*locations.resourceDirectory + "/ggml-silero-v5.1.2.bin", "r");
  // The address, digest and size are placeholders, since nothing in this test downloads or
  // verifies.
  const auto model = [](const char* name, std::int64_t revision, bool required = true) {
    return RemoteModel{name, revision, "whisper", required, QUrl("https://x/m.bin"), "ab", 1};
  };
  // A resource copy has no record entry and counts as revision 1, so revision 1 is not pending and
  // revision 2 is.
  EXPECT_TRUE(ModelStore::pendingDownloads({model("ggml-silero-v5.1.2", 1)}, locations).empty());
  EXPECT_EQ(ModelStore::pendingDownloads({model("ggml-silero-v5.1.2", 2)}, locations).size(), 1u);

  writeAll(locations.directory + "/ggml-small-q5_1.bin", "d");
  // A file in the model folder counts only together with its record entry, so both are written.
  ModelStore::recordInstalled(model("ggml-small-q5_1", 3), locations);
  // The record says 3. An offer is pending only when it is newer: 2 and 3 are not, 4 is.
  for (const auto& [revision, pending] : std::vector<std::pair<int, bool>>{{2, false}, {3, false}, {4, true}}) {
    EXPECT_EQ(ModelStore::pendingDownloads({model("ggml-small-q5_1", revision)}, locations).size(), pending ? 1u : 0u)
        << revision;
  }
  EXPECT_EQ(ModelStore::missingBaseModels(locations), QStringList());
  EXPECT_EQ(ModelStore::missingProductionModels(locations),
            (QStringList{"ggml-large-v3-turbo-q5_0", "ggml-large-v3-q5_0", "sensevoice-small-int8"}));
  // Small is on disk and turbo is marked as not required, which leaves large and sensevoice, in
  // the order of the manifest.
  const auto missing = ModelStore::missingRequired(
      {model("ggml-large-v3-q5_0", 1), model("ggml-small-q5_1", 1), model("ggml-large-v3-turbo-q5_0", 1, false),
       model("sensevoice-small-int8", 1)},
      locations);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].name, QStringLiteral("ggml-large-v3-q5_0"));
  EXPECT_EQ(StoreError::manifestMissingRequired({"ggml-large-v3-q5_0", "sensevoice-small-int8"}).errorDescription(),
            QStringLiteral("模型服务缺少必备引擎：ggml-large-v3-q5_0、sensevoice-small-int8"));

  // Writers from several threads keep every entry.
  std::vector<std::thread> writers;
  // Every call rewrites the same record file. If two writers both read it before either wrote, one
  // entry would be lost; the expected 9 are m0 to m7 plus the small model recorded above.
  for (int i = 0; i < 8; ++i) {
    // i is copied because the loop changes it while the thread runs; locations is shared by
    // reference and outlives the threads, which are joined below.
    writers.emplace_back([&, i] { ModelStore::recordInstalled(model(("m" + std::to_string(i)).c_str(), i), locations); });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(ModelStore::readInstalled(ModelStore::installedManifestPath(locations)).size(), 9u);

  // A corrupt record gives way to one holding the new model.
  writeAll(ModelStore::installedManifestPath(locations), R"({"a": {"revision": "x"}})");
  // The revision "x" is not a number, so the old record cannot be read. Recording does not fail on
  // it but starts afresh, and the entry "a" is gone.
  ModelStore::recordInstalled(model("ggml-small-q5_1", 5), locations);
  const auto record = ModelStore::readInstalled(ModelStore::installedManifestPath(locations));
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record.at("ggml-small-q5_1").revision, 5);
}

TEST_F(ModelManifestTest, AModelInstalledByHandIsFoundAndNotFetchedAgain) {
  // What a user does without the service: copy the file into the model
  // folder and add its entry to installed.json.
  QTemporaryDir temp;
  // No resource folder, so a model can be found in the model folder only.
  const ModelStore::Locations locations{temp.filePath("models"), std::nullopt};
  QDir().mkpath(locations.directory);
  const QByteArray content = "ggml model bytes";
  writeAll(locations.directory + "/ggml-small-q5_1.bin", content);
  EXPECT_EQ(ModelStore::resolve("ggml-small-q5_1", locations), std::nullopt);  // the file alone is not enough
  writeAll(ModelStore::installedManifestPath(locations),
           "{\n  \"ggml-small-q5_1\": {\"revision\": 1, \"sha256\": \"" + hexDigest(content).toUtf8() + "\"}\n}\n");
  EXPECT_EQ(ModelStore::resolve("ggml-small-q5_1", locations), locations.directory + "/ggml-small-q5_1.bin");
  // The offer has the revision typed into the record by hand; a higher one would make the model
  // pending. 16 is the length of the content above.
  const RemoteModel offered{"ggml-small-q5_1", 1, "whisper", true, QUrl("https://x/m.bin"), hexDigest(content), 16};
  EXPECT_TRUE(ModelStore::pendingDownloads({offered}, locations).empty());
  // A later download of another model keeps the hand-made entry.
  ModelStore::recordInstalled({"ggml-silero-v5.1.2", 1, "whisper", true, QUrl("https://x/s.bin"), "ab", 1}, locations);
  EXPECT_EQ(ModelStore::readInstalled(ModelStore::installedManifestPath(locations)).size(), 2u);
}

// ---- downloads ----

// Serves one model file over HTTPS with ranges, validators and faults.
class ModelFileServer {
 public:
  // How the next replies behave. The defaults serve the file normally, with ranges and an ETag.
  struct Behaviour {
    bool honourRange = true;
    QByteArray etag = "\"v1\"";
    QByteArray lastModified;
    int status = 0;  // forced status (404, 416); 0 serves the file
    bool cutAfterHalf = false;
  };

  // The handler keeps a pointer to this object, so the object has to stay alive for as long as
  // requests may come in. A second server on the same service takes over the path.
  ModelFileServer(FakeService& service, QByteArray content) : content_(std::move(content)) {
    service.scriptHandler(QStringLiteral("/m/model.bin"), [this](const FakeService::Recorded& request) {
      // The handler may run on the service's thread while the test calls set().
      std::lock_guard held(lock_);
      Reply reply = Reply::raw(200, content_, "application/octet-stream");
      // A forced status goes before everything else: no validators, no range, no cut.
      if (behaviour_.status != 0) return Reply::raw(behaviour_.status, "no", "text/plain");
      if (!behaviour_.etag.isEmpty()) reply.headers.push_back({"ETag", behaviour_.etag});
      if (!behaviour_.lastModified.isEmpty()) reply.headers.push_back({"Last-Modified", behaviour_.lastModified});
      const auto range = request.header("Range");
      // Honours the range whatever If-Range says; tests check that header on the recorded request
      // instead.
      if (range && behaviour_.honourRange) {
        // Takes the number out of "bytes=N-": for "bytes=31457280-", 15 characters long, it skips
        // 6 and reads 15 - 7 = 8, giving 31457280.
        const qint64 from = range->mid(6, range->size() - 7).toLongLong();
        reply.status = 206;
        reply.body = content_.mid(from);
        reply.headers.push_back({"Content-Range", "bytes " + QByteArray::number(from) + "-" +
                                                      QByteArray::number(content_.size() - 1) + "/" +
                                                      QByteArray::number(content_.size())});
      }
      // Comes after the range, so half of what remains is sent, not half of the file.
      if (behaviour_.cutAfterHalf) {
        reply.kind = Reply::Kind::cutOff;
        reply.body = reply.body.left(reply.body.size() / 2);
      }
      return reply;
    });
  }
  // Replaces the whole behaviour: fields not named go back to their defaults, and set({}) ends
  // every fault.
  void set(Behaviour behaviour) {
    std::lock_guard held(lock_);
    behaviour_ = std::move(behaviour);
  }

 private:
  QByteArray content_;
  std::mutex lock_;
  Behaviour behaviour_;
};

class ModelDownloadTest : public test::GlossaryTest {
 protected:
  void SetUp() override {
    GlossaryTest::SetUp();
    ASSERT_TRUE(temp_.isValid());
    // The model folder is not created here. A download makes it when needed; tests that plant side
    // files create it themselves.
    options_.locations = {temp_.filePath("models"), std::nullopt};
    options_.trustedCertificates = {service_.certificate()};
  }

  // Digest and size are taken from the content, so the model passes its checks unless a test
  // alters a field afterwards.
  RemoteModel model(const QByteArray& content, std::int64_t revision = 1) const {
    return RemoteModel{"ggml-small-q5_1", revision, "whisper", true, QUrl(service_.baseURL() + "/m/model.bin"),
                       hexDigest(content), content.size()};
  }
  // The suffixes in use: ".bin" is the model, ".bin.part" the bytes so far, ".bin.part.sha" the
  // digest those bytes belong to and ".bin.part.sha.etag" the validator for If-Range.
  QString file(const char* suffix) const { return options_.locations.directory + "/ggml-small-q5_1" + suffix; }
  // When the download throws, the collected reports are lost with it. A test that needs them after
  // a failure calls download() itself.
  std::vector<std::pair<qint64, qint64>> run(const RemoteModel& m,
                                             const std::shared_ptr<CancellationToken>& token = nullptr) {
    std::vector<std::pair<qint64, qint64>> reports;
    ModelStoreClient::download(m, [&](qint64 done, qint64 total) { reports.emplace_back(done, total); }, token,
                               options_);
    return reports;
  }
  // entryList sorts by name, so the result can be compared with an exact list, which also catches
  // leftover side files.
  std::vector<QString> files() const {
    return [&] {
      std::vector<QString> names;
      for (const QString& n : QDir(options_.locations.directory).entryList(QDir::Files)) names.push_back(n);
      return names;
    }();
  }

  FakeService service_{FakeService::Options{true}};
  QTemporaryDir temp_;
  ModelStoreClient::DownloadOptions options_;
};

TEST_F(ModelDownloadTest, AFirstDownloadLeavesOnlyTheModelAndItsRecord) {
  // Three whole blocks and 512 bytes: reports come at 1048576, 2097152 and 3145728, and the last
  // at 3146240 for the remainder.
  const QByteArray content = randomBytes(3 * MiB + 512, 1);
  ModelFileServer server(service_, content);
  const auto reports = run(model(content));
  EXPECT_EQ(reports, (std::vector<std::pair<qint64, qint64>>{
                         {MiB, content.size()}, {2 * MiB, content.size()}, {3 * MiB, content.size()},
                         {content.size(), content.size()}}));
  EXPECT_EQ(files(), (std::vector<QString>{"ggml-small-q5_1.bin", "installed.json"}));
  EXPECT_EQ(readAll(file(".bin")), content);
  EXPECT_EQ(ModelStore::resolve("ggml-small-q5_1", options_.locations), file(".bin"));
  const auto request = service_.requests("/m/model.bin").back();
  EXPECT_EQ(request.method, "GET");
  // Nothing was kept, so there is no range to ask for. The file request also carries neither the
  // account's token nor the app's build header.
  EXPECT_FALSE(request.header("Range"));
  EXPECT_FALSE(request.header("Authorization"));
  EXPECT_FALSE(request.header("X-App-Build"));

  // A newer revision replaces the file and the record entry.
  const QByteArray newer = randomBytes(100, 2);
  ModelFileServer again(service_, newer);
  EXPECT_EQ(run(model(newer, 2)), (std::vector<std::pair<qint64, qint64>>{{100, 100}}));  // one report under 1 MiB
  EXPECT_EQ(readAll(file(".bin")), newer);
  EXPECT_EQ(ModelStore::readInstalled(ModelStore::installedManifestPath(options_.locations)).at("ggml-small-q5_1").revision, 2);
  EXPECT_EQ(files().size(), 2u);
}

TEST_F(ModelDownloadTest, AnInterruptedDownloadContinuesWithRangeAndIfRange) {
  const QByteArray content = randomBytes(100 * MiB, 3);
  ModelFileServer server(service_, content);
  QDir().mkpath(options_.locations.directory);
  // 30 MiB already fetched. The digest beside it matches the offered model, which allows resuming;
  // the line break after it does no harm.
  writeAll(file(".bin.part"), content.left(30 * MiB));
  writeAll(file(".bin.part.sha"), hexDigest(content).toUtf8() + "\n");
  writeAll(file(".bin.part.sha.etag"), "\"v0\"");
  server.set({.etag = {}});  // the reply carries no validator: the kept one stays until success
  const auto reports = run(model(content));
  const auto request = service_.requests("/m/model.bin").back();
  // 30 MiB is 31457280 bytes, the first one still missing. If-Range sends the kept validator, so
  // that a server whose file has changed can answer with the whole file.
  EXPECT_EQ(request.header("Range"), QByteArray("bytes=31457280-"));
  EXPECT_EQ(request.header("If-Range"), QByteArray("\"v0\""));
  ASSERT_FALSE(reports.empty());
  // Counting goes on from the kept bytes: the first report is at 31 MiB, not at 1 MiB.
  EXPECT_EQ(reports.front(), (std::pair<qint64, qint64>{32505856, 104857600}));
  EXPECT_EQ(reports.back(), (std::pair<qint64, qint64>{104857600, 104857600}));
  // The whole content matches, so the new bytes were appended at the right place.
  EXPECT_EQ(readAll(file(".bin")), content);
}

TEST_F(ModelDownloadTest, StaleOrIgnoredPartialsStartAgainFromZero) {
  const QByteArray content = randomBytes(2 * MiB + 10, 4);
  ModelFileServer server(service_, content);
  QDir().mkpath(options_.locations.directory);
  struct Row {
    const char* name;
    QByteArray partial;
    QByteArray digest;
    bool rangeSent;
  };
  // Three partials that cannot be continued: one with nothing left to ask for, one that belongs to
  // another digest and one with no bytes. Each leads to a request without Range.
  const std::vector<Row> rows = {
      {"exactly the whole size", content, hexDigest(content).toUtf8(), false},
      {"digest changed", content.left(MiB), "0000", false},
      {"empty partial", QByteArray(), hexDigest(content).toUtf8(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row before left a finished model and its record, so each row starts with an empty
    // folder.
    QDir(options_.locations.directory).removeRecursively();
    QDir().mkpath(options_.locations.directory);
    writeAll(file(".bin.part"), row.partial);
    writeAll(file(".bin.part.sha"), row.digest);
    run(model(content));
    EXPECT_EQ(service_.requests("/m/model.bin").back().header("Range").has_value(), row.rangeSent);
    EXPECT_EQ(readAll(file(".bin")), content);
  }

  // The server ignores the range: the partial goes and counting restarts.
  QDir(options_.locations.directory).removeRecursively();
  QDir().mkpath(options_.locations.directory);
  writeAll(file(".bin.part"), content.left(MiB));
  writeAll(file(".bin.part.sha"), hexDigest(content).toUtf8());
  // The request still asks for a range, but the reply is 200 with the whole file. Appending it to
  // the kept 1 MiB would spoil the model.
  server.set({.honourRange = false});
  const auto reports = run(model(content));
  EXPECT_EQ(service_.requests("/m/model.bin").back().header("Range"), QByteArray("bytes=1048576-"));
  // Counted from zero: had the kept 1 MiB been included, the first report would be at 2 MiB.
  EXPECT_EQ(reports.front(), (std::pair<qint64, qint64>{MiB, content.size()}));
  EXPECT_EQ(readAll(file(".bin")), content);
}

TEST_F(ModelDownloadTest, FailuresKeepOrRemoveTheRightFiles) {
  const QByteArray content = randomBytes(3 * MiB, 5);
  ModelFileServer server(service_, content);
  QDir().mkpath(options_.locations.directory);

  // 404 and 416 keep what is there.
  writeAll(file(".bin.part"), content.left(MiB));
  writeAll(file(".bin.part.sha"), hexDigest(content).toUtf8());
  // The loop does not plant the partial again, so the second status also shows that the first left
  // it alone.
  for (int status : {404, 416}) {
    server.set({.status = status});
    try {
      run(model(content));
      ADD_FAILURE() << status;
    } catch (const StoreError& e) {
      EXPECT_EQ(e.errorCase(), StoreError::Case::downloadFailed);
      EXPECT_EQ(e.errorDescription(), QStringLiteral("模型 ggml-small-q5_1 下载失败：HTTP %1").arg(status));
    }
    EXPECT_EQ(readAll(file(".bin.part")).size(), MiB);
  }

  // A connection closed mid-body keeps the whole blocks; the next call resumes.
  QDir(options_.locations.directory).removeRecursively();
  server.set({.cutAfterHalf = true});
  EXPECT_THROW(run(model(content)), TransportError);
  // Half of 3 MiB is 1.5 MiB: one whole block reached the file and the unfinished 0.5 MiB was
  // dropped.
  EXPECT_EQ(readAll(file(".bin.part")).size(), MiB);
  server.set({});
  run(model(content));
  EXPECT_EQ(readAll(file(".bin")), content);

  // A mismatch deletes the side files and keeps the older model and record.
  const QByteArray older = readAll(file(".bin"));
  // Revision 2 with a digest the content does not have. The finished file is checked before it
  // replaces the model, so revision 1 stays in use.
  RemoteModel wrong = model(content, 2);
  wrong.sha256 = QString(64, u'0');
  EXPECT_THROW(run(wrong), StoreError);
  EXPECT_EQ(files(), (std::vector<QString>{"ggml-small-q5_1.bin", "installed.json"}));
  EXPECT_EQ(readAll(file(".bin")), older);
  EXPECT_EQ(ModelStore::readInstalled(ModelStore::installedManifestPath(options_.locations)).at("ggml-small-q5_1").revision, 1);

  // A record that cannot be written fails the download, naming the record
  // and why: the newer revision is in place, the side files are gone and
  // the record still says revision 1, so the model is offered again.
  {
    // Fails just the record's write, with a full disk; the model file's own writes pass. The
    // braces end the hook before the later downloads, which need a working record.
    test::WriterStepHook full([](const WriterStep& step) {
      return step.name == "write" && step.temporaryPath.endsWith(".json") ? ENOSPC : 0;
    });
    try {
      run(model(content, 2));
      ADD_FAILURE() << "a download whose record was not written succeeded";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.errorCase(), StoreError::Case::recordFailed);
      EXPECT_EQ(e.errorDescription(), QStringLiteral("模型 ggml-small-q5_1 已下载，但未能记入模型记录：无法写入文件“") +
                                          ModelStore::installedManifestPath(options_.locations) +
                                          QStringLiteral("”：磁盘已满。请检查磁盘空间和文件夹权限后重试"));
    }
  }
  EXPECT_EQ(files(), (std::vector<QString>{"ggml-small-q5_1.bin", "installed.json"}));
  EXPECT_EQ(readAll(file(".bin")), content);
  const auto installed = ModelStore::readInstalled(ModelStore::installedManifestPath(options_.locations));
  EXPECT_EQ(installed.at("ggml-small-q5_1").revision, 1);
  // The record decides, not the file: it says 1 and the offer is 2, so the next sync fetches the
  // model again and gets another chance to record it.
  EXPECT_TRUE(ModelStore::needsDownload(model(content, 2), installed, options_.locations));

  // A body longer than the manifest's size stops at once.
  RemoteModel shorter = model(content, 3);
  // The server sends 3 MiB against a stated 2 MiB. The digest is that of the full content, so the
  // size alone causes the failure, reported as a checksum mismatch.
  shorter.sizeBytes = 2 * MiB;
  std::vector<std::pair<qint64, qint64>> reports;
  try {
    reports = run(shorter);
    ADD_FAILURE() << "accepted";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.errorCase(), StoreError::Case::checksumMismatch);
  }
  EXPECT_EQ(files(), (std::vector<QString>{"ggml-small-q5_1.bin", "installed.json"}));

  // A redirect from https to plain http is never followed.
  service_.script("/m/moved.bin", Reply::raw(302, ""));
  RemoteModel moved = model(content, 4);
  moved.downloadURL = QUrl(service_.baseURL() + "/m/moved.bin");
  EXPECT_ANY_THROW(run(moved));
  EXPECT_FALSE(QFile::exists(file(".bin.part")));

  // An untrusted certificate fails below HTTP.
  options_.trustedCertificates.clear();
  EXPECT_THROW(run(model(content, 4)), TransportError);
}

TEST_F(ModelDownloadTest, ACancelBetweenBlocksKeepsTheFilesForTheNextCall) {
  const QByteArray content = randomBytes(4 * MiB, 6);
  ModelFileServer server(service_, content);
  auto token = CancellationToken::create();
  // Filled by the callback and kept outside the call, because the cancelled download throws.
  std::vector<std::pair<qint64, qint64>> reports;
  EXPECT_THROW(ModelStoreClient::download(
                   model(content),
                   [&](qint64 done, qint64 total) {
                     reports.emplace_back(done, total);
                     // Cancelling from inside the report at 2 MiB lands between two blocks. The
                     // token is looked at before the next block is taken, so that report is the
                     // last and the partial file holds exactly 2 MiB.
                     if (done >= 2 * MiB) token->cancel();
                   },
                   token, options_),
               CancellationError);
  EXPECT_EQ(reports.back().first, 2 * MiB);
  EXPECT_EQ(readAll(file(".bin.part")).size(), 2 * MiB);
  // Without the digest file the next call could not tell which model the partial belongs to.
  EXPECT_TRUE(QFile::exists(file(".bin.part.sha")));
  // Runs without a token and picks up at 2 MiB, byte 2097152.
  run(model(content));
  EXPECT_EQ(service_.requests("/m/model.bin").back().header("Range"), QByteArray("bytes=2097152-"));
  EXPECT_EQ(readAll(file(".bin")), content);
}

}  // namespace
}  // namespace vorlane
