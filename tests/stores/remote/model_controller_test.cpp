/*
 * Drives a ModelController through whole sync runs against two fake servers: service_ answers the
 * manifest request and files_ serves the model files. A test lays out resource copies on disk,
 * scripts the manifest, calls make() and startSync(), then turns the event loop in waitForSync()
 * until syncFinished arrives. The signal handlers fill phases_ and finished_, which the assertions
 * read along with the requests files_ recorded. finished_ has to go back to 0 before a second run
 * in the same test, while the recorded requests keep growing across runs.
 */
#include <gtest/gtest.h>

#include "glossary_test_support.h"
#include "stores/remote/model_controller.h"
#include "support/writer_step_hook.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <map>
#include <mutex>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using Reply = FakeService::Reply;
using Phase = ModelController::Phase;
using namespace std::chrono_literals;

// The five production models. The first two are the base models: requiredReady() is true once both
// are in place, even with the other three missing.
const QString kSilero = QStringLiteral("ggml-silero-v5.1.2");
const QString kSmall = QStringLiteral("ggml-small-q5_1");
const QString kTurbo = QStringLiteral("ggml-large-v3-turbo-q5_0");
const QString kLarge = QStringLiteral("ggml-large-v3-q5_0");
const QString kSense = QStringLiteral("sensevoice-small-int8");

class ModelControllerTest : public test::GlossaryTest {
 protected:
  void SetUp() override {
    GlossaryTest::SetUp();
    ASSERT_TRUE(temp_.isValid());
    options_.locations = {temp_.filePath("models"), temp_.filePath("resources")};
    // Model files come from files_, so its certificate is the one the downloads must trust.
    options_.trustedCertificates = {files_.certificate()};
    // resource() opens its file directly and QFile creates no folders, so this one must exist
    // first. The model folder is left to the download.
    QDir().mkpath(*options_.locations.resourceDirectory);
    api_.emplace("VORL_API", service_.baseURL().toUtf8());
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp(): this override ends before the base fixture tears
    // down.
    api_.reset();
    GlossaryTest::TearDown();
  }

  // A resource copy counts as revision 1 without any record entry: an offer of revision 1 is up to
  // date, revision 2 is pending. The bytes are not held against the offered digest, so any text
  // will do.
  void resource(const QString& name) {
    QFile f(*options_.locations.resourceDirectory + "/" + name + ".bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("resource copy");
  }
  // A model the file server offers, as a manifest entry.
  json offer(const QString& name, int revision, QByteArray content = {}) {
    // The default gives each model its own content and digest; "ggml-silero-v5.1.2" has 18
    // characters and becomes 18,000 bytes.
    if (content.isEmpty()) content = name.toUtf8().repeated(1000);
    const QString path = "/m/" + name + ".bin";
    files_.script(path, Reply::raw(200, content, "application/octet-stream"));
    return {{"name", name.toStdString()},
            {"revision", revision},
            {"downloadURL", (files_.baseURL() + path).toStdString()},
            {"sha256", QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().toStdString()},
            {"sizeBytes", content.size()}};
  }
  void manifest(const json& models) { service_.script("/v1/app/models", Reply::json(200, {{"models", models}})); }

  // A second call replaces the controller, but phases_ and finished_ carry over from the first.
  void make() {
    controller_ = std::make_unique<ModelController>(options_);
    QObject::connect(controller_.get(), &ModelController::phaseChanged,
                     [this] { phases_.push_back(controller_->phase()); });
    QObject::connect(controller_.get(), &ModelController::syncFinished, [this] { ++finished_; });
  }
  // Needs finished_ at 0 on entry, otherwise the loop is skipped and an earlier run's finish is
  // taken for this one. Gives up after 20 seconds, and the assertion then fails with 0.
  void waitForSync() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (finished_ == 0 && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // A few more turns let a surplus syncFinished arrive, so that a run finishing twice fails the
    // check for exactly 1.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(finished_, 1);
  }
  // Covers the whole test, not just the latest run.
  std::vector<QString> downloaded() const {
    std::vector<QString> paths;
    for (const auto& r : files_.requests()) paths.push_back(r.path);
    return paths;
  }
  // The syncing phases' (name, index, count) in order, repeats folded.
  std::vector<std::tuple<QString, int, int>> steps() const {
    std::vector<std::tuple<QString, int, int>> out;
    for (const Phase& p : phases_) {
      if (p.phaseCase != Phase::Case::syncing) continue;
      // done and total are left out, so the many progress reports of one model fold into a single
      // step.
      const auto step = std::make_tuple(p.name, p.index, p.count);
      if (out.empty() || out.back() != step) out.push_back(step);
    }
    return out;
  }

  FakeService service_;
  FakeService files_{FakeService::Options{true}};
  QTemporaryDir temp_;
  ModelStoreClient::DownloadOptions options_;
  std::optional<test::ScopedEnvironment> api_;
  // Declared after the servers and the temporary folder, so it is destroyed before them.
  std::unique_ptr<ModelController> controller_;
  std::vector<Phase> phases_;
  int finished_ = 0;
};

TEST_F(ModelControllerTest, StartingTwiceRunsOnceAndUpToDateGoesToReady) {
  for (const QString& name : ModelStore::productionModelNames()) resource(name);
  manifest({offer(kSilero, 1), offer(kSmall, 1), offer(kTurbo, 1), offer(kLarge, 1), offer(kSense, 1)});
  make();
  EXPECT_TRUE(controller_->requiredReady());
  EXPECT_EQ(controller_->phase().phaseCase, Phase::Case::idle);
  controller_->startSync();
  // Called before the test turns the event loop again. One manifest request and one finish show
  // that it started no second run.
  controller_->startSync();
  waitForSync();
  EXPECT_EQ(service_.requests("/v1/app/models").size(), 1u);
  // No syncing phase appears when nothing is pending; the run goes straight from idle to ready.
  EXPECT_EQ(phases_, std::vector<Phase>{Phase::ready()});
  EXPECT_TRUE(downloaded().empty());
  EXPECT_EQ(controller_->phaseMap().value("case"), QStringLiteral("ready"));
}

TEST_F(ModelControllerTest, OfflineShowsTheCauseOnlyWhileABaseModelIsMissing) {
  // Listening and closing again yields a local port that nothing answers on, so the manifest
  // request fails to connect.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QByteArray unreachable = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
  closed.close();
  api_.emplace("VORL_API", unreachable);

  make();
  controller_->startSync();
  waitForSync();
  EXPECT_FALSE(controller_->requiredReady());
  ASSERT_EQ(controller_->phase().phaseCase, Phase::Case::failed);
  EXPECT_FALSE(controller_->phase().text.isEmpty());
  EXPECT_NE(controller_->phase().text, ModelController::partialFailureText);

  // With both base models present the app can work, so the same failure now shows the general text
  // instead of the cause.
  resource(kSilero);
  resource(kSmall);
  finished_ = 0;
  make();
  controller_->startSync();
  waitForSync();
  EXPECT_TRUE(controller_->requiredReady());
  EXPECT_EQ(controller_->phase(), Phase::failed(ModelController::partialFailureText));
}

TEST_F(ModelControllerTest, AModelNeitherOnDiskNorOfferedStopsBeforeAnyDownload) {
  resource(kSilero);
  // Silero at revision 2 is pending and could be fetched, yet sensevoice is neither on disk nor in
  // this list. That check comes first, so not even silero is requested.
  manifest({offer(kSilero, 2), offer(kSmall, 1), offer(kTurbo, 1), offer(kLarge, 1)});
  make();
  controller_->startSync();
  waitForSync();
  EXPECT_EQ(controller_->phase(), Phase::failed(QStringLiteral("模型服务缺少必备引擎：sensevoice-small-int8")));
  EXPECT_TRUE(downloaded().empty());
}

TEST_F(ModelControllerTest, DownloadsGoInOrderOfImportanceAndAMismatchStopsTheRun) {
  for (const QString& name : ModelStore::productionModelNames()) resource(name);
  manifest({offer(kLarge, 2), offer(kSense, 2), offer(kSilero, 2), offer(kSmall, 1), offer(kTurbo, 1)});
  make();
  controller_->startSync();
  waitForSync();
  // Small and turbo are at revision 1 already and do not count, hence 3 steps. The order is the
  // controller's own: the manifest listed large first.
  EXPECT_EQ(steps(), (std::vector<std::tuple<QString, int, int>>{{kSilero, 1, 3}, {kSense, 2, 3}, {kLarge, 3, 3}}));
  EXPECT_EQ(downloaded(), (std::vector<QString>{"/m/" + kSilero + ".bin", "/m/" + kSense + ".bin", "/m/" + kLarge + ".bin"}));
  EXPECT_EQ(controller_->phase(), Phase::ready());
  // The downloaded file now wins over the resource copy of the same name.
  EXPECT_EQ(ModelStore::resolve(kSense, options_.locations), options_.locations.directory + "/" + kSense + ".bin");
  // The last report of each model reached the view.
  const auto last = std::find_if(phases_.rbegin(), phases_.rend(), [](const Phase& p) { return p.phaseCase == Phase::Case::syncing; });
  ASSERT_NE(last, phases_.rend());
  EXPECT_EQ(last->done, last->total);

  // Revision 3 of all three, SenseVoice's digest wrong: large is never fetched.
  json sense = offer(kSense, 3);
  sense["sha256"] = std::string(64, '0');
  manifest({offer(kLarge, 3), sense, offer(kSilero, 3)});
  finished_ = 0;
  phases_.clear();
  controller_->startSync();
  waitForSync();
  // Three requests from the first run plus silero and sensevoice from this one.
  EXPECT_EQ(downloaded().size(), 5u);
  EXPECT_EQ(downloaded().back(), "/m/" + kSense + ".bin");
  EXPECT_EQ(controller_->phase(), Phase::failed(ModelController::partialFailureText));
}

TEST_F(ModelControllerTest, AMismatchNamesTheModelWhileABaseModelIsMissingAndAnUnwritableRecordIsNotReady) {
  for (const QString& name : {kTurbo, kLarge, kSense}) resource(name);
  json small = offer(kSmall, 1);
  // A digest the served content does not have.
  small["sha256"] = std::string(64, '0');
  manifest({offer(kSilero, 1), small});
  make();
  controller_->startSync();
  waitForSync();
  EXPECT_EQ(controller_->phase(), Phase::failed(QStringLiteral("模型 ggml-small-q5_1 校验失败，已删除并将重新下载")));
  // Silero passed its check before small failed, but both base models are needed.
  EXPECT_FALSE(controller_->requiredReady());

  // installed.json cannot be written: the first model is in place but does
  // not count, and the run stops there saying why, not only that the models
  // are not ready.
  const QString record = options_.locations.directory + "/installed.json";
  // prepare sets up the disk before the run; failure, where given, returns the errno a writer step
  // should fail with, or 0 to let it pass. Matching ".json" spares the model file, so only the
  // record fails.
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::function<int(const WriterStep&)> failure;
    QString reason;
  } cases[] = {
      {"a folder in its place", [&] { QDir().mkpath(record); }, nullptr,
       QStringLiteral("模型记录“") + record + QStringLiteral("”无法读取（不是普通文件），未覆盖")},
      {"a full disk", [] {},
       [](const WriterStep& step) { return step.name == "write" && step.temporaryPath.endsWith(".json") ? ENOSPC : 0; },
       QStringLiteral("无法写入文件“") + record + QStringLiteral("”：磁盘已满")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Silero was recorded at revision 1 by the earlier run; left there, it would be up to date and
    // not be fetched again.
    QDir(options_.locations.directory).removeRecursively();
    QDir().mkpath(options_.locations.directory);
    c.prepare();
    manifest({offer(kSilero, 1), offer(kSmall, 1)});
    // files_ still holds the requests of earlier runs, so the last check compares against this
    // count.
    const std::size_t fetched = files_.requests().size();
    std::optional<test::WriterStepHook> hook;
    if (c.failure) hook.emplace(c.failure);
    finished_ = 0;
    controller_->startSync();
    waitForSync();
    hook.reset();
    EXPECT_EQ(controller_->phase(),
              Phase::failed(QStringLiteral("模型 ggml-silero-v5.1.2 已下载，但未能记入模型记录：") + c.reason +
                            QStringLiteral("。请检查磁盘空间和文件夹权限后重试")))
        << controller_->phase().text.toStdString();
    // The file is there, but without a record entry it does not count as installed.
    EXPECT_FALSE(controller_->requiredReady());
    EXPECT_TRUE(QFileInfo(options_.locations.directory + "/" + kSilero + ".bin").isFile()) << "the model stays";
    EXPECT_EQ(files_.requests().size(), fetched + 1) << "the run stopped at the model it could not record";
  }
}

}  // namespace
}  // namespace vorlane
