// While the recognition models are not ready the import screen says why the
// start waits, as the model check goes: checking, downloading, or failed
// with the reason and a retry. A user whose model record was lost meets the
// same path as a new user: the models are offered again, never a silent
// "正在准备".

#include "main_window_test_support.h"
#include "service/account_session.h"
#include "stores/remote/app_glossary.h"
#include "stores/remote/model_controller.h"
#include "support/fake_service.h"
#include "support/scoped_environment.h"
#include "support/writer_step_hook.h"
#include "support/view/view_test.h"
#include "ui/main_window/drop_zone.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace vorlane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Reply = test::FakeService::Reply;

namespace {

bool waitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!condition() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return condition();
}

// The import screen of a task with its media chosen, over a model controller
// of these options.
struct ImportScreen {
  ImportScreen(const ModelStoreClient::DownloadOptions& options, const QString& glossaryFolder)
      : controller(options), glossary(glossaryFolder), session(withMedia(maker.make(&glossary))),
        zone(*session, &controller, glossary, services()) {}

  static std::unique_ptr<ProjectSession> withMedia(std::unique_ptr<ProjectSession> session) {
    session->setMediaURL(u"/media/clip.mp4"_s);
    return session;
  }
  static DropZone::Services services() {
    DropZone::Services services;
    services.localTestEnvironment = [] { return false; };
    return services;
  }

  ModelController controller;
  AppGlossary glossary;
  test::SessionMaker maker;
  std::unique_ptr<ProjectSession> session;
  DropZone zone;
};

TEST(ImportScreenModels, TheStartSaysWhatItWaitsForAndALostRecordOffersTheModelsAgain) {
  test::ensureViewApplication();
  test::ScopedEnvironment storage("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  test::FakeService service;
  test::ScopedEnvironment api("VORL_API", service.baseURL().toUtf8());
  QTemporaryDir folder;
  // The models are on disk, but the record of them is damaged.
  ModelStoreClient::DownloadOptions options;
  options.locations = {folder.filePath(u"models"_s), std::nullopt};
  ASSERT_TRUE(QDir().mkpath(options.locations.directory));
  for (const QString& name : ModelStore::baseModelNames()) {
    QFile model(options.locations.directory + u'/' + name + u".bin"_s);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("weights");
  }
  {
    QFile record(ModelStore::installedManifestPath(options.locations));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("{\"ggml-small-q5_1\": {\"revision\": 1, \"sha25");
  }
  // The service offers every model; their files cannot be fetched.
  nlohmann::json models = nlohmann::json::array();
  for (const QString& name : ModelStore::productionModelNames())
    models.push_back({{"name", name.toStdString()}, {"revision", 1},
                      {"downloadURL", "https://127.0.0.1:1/" + name.toStdString() + ".bin"},
                      {"sha256", std::string(64, 'a')}, {"sizeBytes", 1000}});
  service.script("/v1/app/models", Reply::json(200, {{"models", models}}));

  ImportScreen screen(options, folder.filePath(u"glossary"_s));
  ModelController& controller = screen.controller;
  DropZone& zone = screen.zone;

  EXPECT_FALSE(controller.requiredReady()) << "a damaged record counts as no models installed";
  EXPECT_EQ(zone.startTitle(), u"正在准备"_s);
  EXPECT_EQ(zone.modelStatus(), u"正在检查识别模型…"_s);
  EXPECT_FALSE(zone.canRetryModels());

  QStringList seen;
  QObject::connect(&zone, &DropZone::startChanged, [&] {
    if (seen.isEmpty() || seen.back() != zone.modelStatus()) seen << zone.modelStatus();
  });
  bool retryOffered = false;
  QObject::connect(&zone, &DropZone::startChanged, [&] { retryOffered = zone.canRetryModels(); });
  controller.startSync();
  ASSERT_TRUE(waitFor([&] { return !controller.isSyncing(); }));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QString& s) {
    return s.startsWith(u"正在下载识别模型（1/5）：ggml-silero-v5.1.2"_s);
  })) << seen.join(u" | "_s).toStdString();
  // The transport's own reason follows.
  EXPECT_TRUE(zone.modelStatus().startsWith(u"识别模型未能准备好："_s)) << zone.modelStatus().toStdString();
  EXPECT_GT(zone.modelStatus().size(), 12);
  EXPECT_TRUE(zone.canRetryModels());
  EXPECT_TRUE(retryOffered) << "told when the check ended";
  // Nothing is being readied any more: the start does not say so.
  EXPECT_EQ(zone.startTitle(), u"模型未就绪"_s);

  // Once the models are ready again the start says nothing more.
  const size_t asked = service.requests("/v1/app/models").size();
  service.script("/v1/app/models", Reply::json(200, {{"models", nlohmann::json::array()}}));
  zone.retryModels();
  ASSERT_TRUE(waitFor([&] { return !controller.isSyncing() && service.requests("/v1/app/models").size() > asked; }));
  EXPECT_FALSE(zone.modelStatus().isEmpty()) << "still missing: the record lists nothing";
  AccountSession::resetForTesting();
}

// A base model that arrives but cannot be recorded (the disk is full when
// installed.json is written) is not a silent "正在准备": the start says
// which model, which file and why, and offers the retry.
TEST(ImportScreenModels, ADownloadedModelWhoseRecordCannotBeWrittenSaysWhy) {
  test::ensureViewApplication();
  test::ScopedEnvironment storage("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  test::FakeService service;
  test::FakeService files{test::FakeService::Options{true}};
  test::ScopedEnvironment api("VORL_API", service.baseURL().toUtf8());
  QTemporaryDir folder;
  ModelStoreClient::DownloadOptions options;
  options.locations = {folder.filePath(u"models"_s), std::nullopt};
  options.trustedCertificates = {files.certificate()};
  ASSERT_TRUE(QDir().mkpath(options.locations.directory));
  // Every production model but the voice-activity one is already installed.
  nlohmann::json installed = nlohmann::json::object();
  for (const QString& name : ModelStore::productionModelNames()) {
    if (name == u"ggml-silero-v5.1.2"_s) continue;
    QFile model(options.locations.directory + u'/' + name + u".bin"_s);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("weights");
    installed[name.toStdString()] = {{"revision", 1}, {"sha256", std::string(64, 'b')}};
  }
  const QString record = ModelStore::installedManifestPath(options.locations);
  {
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(installed.dump()));
  }
  const QByteArray silero = QByteArray("silero weights").repeated(100);
  files.script(u"/m/silero.bin"_s, Reply::raw(200, silero, "application/octet-stream"));
  const nlohmann::json offer = {
      {"name", "ggml-silero-v5.1.2"}, {"revision", 1}, {"downloadURL", (files.baseURL() + u"/m/silero.bin"_s).toStdString()},
      {"sha256", QCryptographicHash::hash(silero, QCryptographicHash::Sha256).toHex().toStdString()},
      {"sizeBytes", silero.size()}};
  service.script("/v1/app/models", Reply::json(200, {{"models", nlohmann::json::array({offer})}}));

  ImportScreen screen(options, folder.filePath(u"glossary"_s));
  ModelController& controller = screen.controller;
  DropZone& zone = screen.zone;
  {
    test::WriterStepHook full([](const WriterStep& step) {
      return step.name == "write" && step.temporaryPath.endsWith(u".json"_s) ? ENOSPC : 0;
    });
    controller.startSync();
    ASSERT_TRUE(waitFor([&] { return !controller.isSyncing(); }));
  }
  EXPECT_TRUE(QFileInfo(options.locations.directory + u"/ggml-silero-v5.1.2.bin"_s).isFile()) << "downloaded";
  EXPECT_EQ(zone.startTitle(), u"模型未就绪"_s);
  EXPECT_EQ(zone.modelStatus(), u"识别模型未能准备好：模型 ggml-silero-v5.1.2 已下载，但未能记入模型记录：无法写入文件“"_s +
                                    record + u"”：磁盘已满。请检查磁盘空间和文件夹权限后重试"_s);
  EXPECT_TRUE(zone.canRetryModels());

  // With room again, the retry records it and the start is ready.
  zone.retryModels();
  ASSERT_TRUE(waitFor([&] { return !controller.isSyncing() && controller.requiredReady(); }));
  EXPECT_EQ(zone.startTitle(), u"生成字幕"_s);
  EXPECT_TRUE(zone.modelStatus().isEmpty());
  AccountSession::resetForTesting();
}

}  // namespace
