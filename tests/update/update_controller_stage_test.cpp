#include "update/update_controller.h"

#include <gtest/gtest.h>

#include "core/cancellation_token.h"
#include "core/manual_scheduler.h"
#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "platform/wake/wake_source.h"
#include "service/account_client.h"
#include "service_test_support.h"
#include "update_archive_support.h"
#include "core/info_dictionary.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using Stage = UpdateController::Stage;
using Updater::UpdateInfo;
using json = nlohmann::json;
using test::FakeService;

UpdateInfo offer(qint64 build, bool mandatory = false) {
  return {"2.1.0", build, mandatory, "0", QUrl("https://downloads.example.com/v" + QString::number(build) + ".zip"),
          "ab" + QString::number(build), 12'300'000, "notes"};
}

json asPayload(const UpdateInfo& o) {
  return {{"version", o.version.toStdString()},
          {"build", o.build},
          {"mandatory", o.mandatory},
          {"minimumSystemVersion", o.minimumSystemVersion.toStdString()},
          {"downloadURL", o.downloadURL.toString().toStdString()},
          {"sha256", o.sha256.toStdString()},
          {"sizeBytes", o.sizeBytes},
          {"releaseNotes", o.releaseNotes.toStdString()}};
}

}  // namespace

void PrintTo(const UpdateController::Stage& stage, std::ostream* out) {
  *out << "stage " << int(stage.which);
  if (stage.offer) *out << " build " << stage.offer->build << (stage.offer->mandatory ? " mandatory" : "");
  if (stage.is(UpdateController::Stage::Case::downloading)) *out << " at " << stage.fraction;
  if (stage.is(UpdateController::Stage::Case::failed)) {
    *out << " \"" << stage.message.toStdString() << "\"" << (stage.mandatory ? " mandatory" : "");
  }
}

namespace {

// The controller over fakes that the test completes by hand, on the main thread.
class UpdateControllerStageTest : public test::ServiceTest {
 protected:
  struct Download {
    UpdateInfo info;
    Updater::DownloadProgress progress;
    std::shared_ptr<CancellationToken> token;
    UpdateController::Completion<QString> done;
  };

  void SetUp() override {
    ServiceTest::SetUp();
    // Also called again within a test for a fresh controller.
    controller_.reset();
    checks_.clear();
    checkTokens_.clear();
    downloads_.clear();
    installs_.clear();
    duringInstall_ = nullptr;
    installError_ = nullptr;
    calls_.clear();
    abandon_ = true;
    busy_ = false;
    systemSupported_ = true;
    questions_ = 0;
    results_.clear();
    defaults_.remove("vorl.update.ignored-build.https://api.example.com");
    UpdateController::Dependencies d;
    d.defaults = &defaults_;
    d.serviceBaseURL = QStringLiteral("https://api.example.com");
    d.fetchUpdate = [this](const std::shared_ptr<CancellationToken>& token,
                           UpdateController::Completion<std::optional<UpdateInfo>> done) {
      checkTokens_.push_back(token);
      checks_.push_back(std::move(done));
    };
    d.downloadUpdate = [this](const UpdateInfo& info, Updater::DownloadProgress progress,
                              const std::shared_ptr<CancellationToken>& token, UpdateController::Completion<QString> done) {
      downloads_.push_back({info, std::move(progress), token, std::move(done)});
    };
    d.installer = [this](const QString& zip, const std::function<void()>& prepare) {
      installs_.push_back(zip);
      if (duringInstall_) duringInstall_();
      prepare();
      if (installError_) std::rethrow_exception(installError_);
    };
    d.confirmAbandon = [this] {
      ++questions_;
      return abandon_;
    };
    d.terminateApplication = [this] { calls_.push_back("terminate"); };
    d.scheduler = &scheduler_;
    d.wakeSource = &wake_;
    d.hasRunningWork = [this] { return busy_; };
    d.requestWorkspaceSave = [this] { calls_.push_back("save"); };
    d.isSystemVersionSupported = [this](const QString&) { return systemSupported_; };
    d.cleanupAtLaunch = [] {};
    d.writeTestResult = [this](const QString& status, const std::optional<UpdateInfo>& info,
                               const std::optional<QString>& error) {
      results_.push_back(status.toStdString() + (info ? " " + std::to_string(info->build) : std::string()) +
                         (error ? " " + error->toStdString() : std::string()));
    };
    controller_ = std::make_unique<UpdateController>(std::move(d));
  }

  void answerCheck(std::optional<UpdateInfo> o, size_t index = SIZE_MAX) {
    checks_.at(index == SIZE_MAX ? checks_.size() - 1 : index)(std::move(o), nullptr);
  }
  void failCheck(const QString& message) {
    checks_.back()({}, std::make_exception_ptr(Updater::UpdaterError::downloadFailed(message)));
  }
  // An interactive check that finds o, then its download started.
  void offered(const UpdateInfo& o, bool automatic = false) {
    controller_->check(automatic, false);
    answerCheck(o);
  }
  void downloading(const UpdateInfo& o) {
    offered(o);
    controller_->startDownload();
  }
  const Stage& stage() const { return controller_->stage(); }

  QTemporaryDir temp_;
  UserDefaults defaults_{temp_.filePath("defaults.json")};
  ManualScheduler scheduler_;
  WakeSource wake_;
  std::unique_ptr<UpdateController> controller_;
  std::vector<UpdateController::Completion<std::optional<UpdateInfo>>> checks_;
  std::vector<std::shared_ptr<CancellationToken>> checkTokens_;
  std::vector<Download> downloads_;
  std::vector<QString> installs_;
  std::function<void()> duringInstall_;
  std::exception_ptr installError_;
  std::vector<std::string> calls_;
  bool abandon_ = true;
  bool busy_ = false;
  bool systemSupported_ = true;
  int questions_ = 0;
  std::vector<std::string> results_;
};

TEST_F(UpdateControllerStageTest, InteractiveCheckShowsCheckingThenTheOutcome) {
  EXPECT_EQ(stage(), Stage::idle());
  EXPECT_TRUE(controller_->check(false, false));
  EXPECT_EQ(stage(), Stage::checking());
  EXPECT_TRUE(controller_->showSheet());
  answerCheck(std::nullopt);
  EXPECT_EQ(stage(), Stage::upToDate());
  controller_->dismissSheet();
  EXPECT_EQ(stage(), Stage::idle());
  EXPECT_FALSE(controller_->showSheet());

  // The check counts for its day.
  EXPECT_FALSE(controller_->schedule().isCheckDue());
  controller_->check(false, false);
  failCheck("HTTP 500");
  EXPECT_EQ(stage(), Stage::failed("下载更新失败：HTTP 500", false));
  EXPECT_TRUE(controller_->showSheet());
}

TEST_F(UpdateControllerStageTest, AutomaticChecksStaySilentUntilAnOffer) {
  EXPECT_TRUE(controller_->check(true, false));
  EXPECT_EQ(stage(), Stage::idle());
  EXPECT_FALSE(controller_->showSheet());
  failCheck("HTTP 502");
  EXPECT_EQ(stage(), Stage::idle());
  EXPECT_FALSE(controller_->showSheet());

  controller_->check(true, false);
  answerCheck(offer(120));
  EXPECT_EQ(stage(), Stage::available(offer(120)));
  EXPECT_EQ(controller_->pendingInfo(), offer(120));
  EXPECT_TRUE(controller_->showSheet());
}

TEST_F(UpdateControllerStageTest, AnInteractiveRequestTakesOverARunningAutomaticCheck) {
  EXPECT_TRUE(controller_->check(true, false));
  EXPECT_FALSE(controller_->check(true, false));  // one at a time
  EXPECT_FALSE(controller_->check(false, false));
  EXPECT_EQ(stage(), Stage::checking());
  EXPECT_TRUE(controller_->showSheet());
  ASSERT_EQ(checks_.size(), 1u);
  failCheck("HTTP 503");  // now shown
  EXPECT_EQ(stage(), Stage::failed("下载更新失败：HTTP 503", false));
}

TEST_F(UpdateControllerStageTest, ChecksWaitWhileAnUpdateIsUnderWay) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"downloading", [this] { downloading(offer(120)); }},
      {"mandatory offer", [this] { offered(offer(120, true)); }},
      {"mandatory failure", [this] {
         systemSupported_ = false;
         offered(offer(120, true));
         controller_->startDownload();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange();
    const Stage before = stage();
    const size_t checks = checks_.size();
    controller_->setShowSheet(false);
    EXPECT_FALSE(controller_->check(true, false));
    EXPECT_FALSE(controller_->showSheet());
    EXPECT_FALSE(controller_->check(false, false));
    EXPECT_TRUE(controller_->showSheet());  // shows what is under way
    EXPECT_EQ(stage(), before);
    EXPECT_EQ(checks_.size(), checks);
  }
  // During the install.
  SetUp();
  bool automatic = true, interactive = true;
  duringInstall_ = [&] {
    EXPECT_EQ(stage(), Stage::installing());
    automatic = controller_->check(true, false);
    interactive = controller_->check(false, false);
    controller_->cancelDownloadByUser();  // nothing during the install
    EXPECT_EQ(stage(), Stage::installing());
  };
  downloading(offer(120));
  downloads_.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_FALSE(automatic);
  EXPECT_FALSE(interactive);
  EXPECT_EQ(installs_.size(), 1u);
}

TEST_F(UpdateControllerStageTest, ASkippedBuildRaisesTheSheetOnlyWhenAskedOrMandatory) {
  offered(offer(120));
  controller_->ignoreOfferedBuild();
  EXPECT_FALSE(controller_->showSheet());
  EXPECT_EQ(stage(), Stage::available(offer(120)));
  EXPECT_EQ(defaults_.number("vorl.update.ignored-build.https://api.example.com"), 120);

  offered(offer(120), true);  // automatic
  EXPECT_EQ(stage(), Stage::available(offer(120)));
  EXPECT_FALSE(controller_->showSheet());
  offered(offer(120));  // interactive
  EXPECT_TRUE(controller_->showSheet());
  controller_->dismissSheet();
  EXPECT_EQ(stage(), Stage::available(offer(120)));  // an offer stays for the top bar

  offered(offer(120, true), true);  // mandatory
  EXPECT_TRUE(controller_->showSheet());
  controller_->ignoreOfferedBuild();  // refused for a mandatory one
  controller_->dismissSheet();
  EXPECT_TRUE(controller_->showSheet());
}

TEST_F(UpdateControllerStageTest, LateOutcomesOfCancelledOrSupersededWorkChangeNothing) {
  controller_->check(false, false);
  controller_->cancelCheck();
  EXPECT_TRUE(checkTokens_.back()->isCancelled());
  answerCheck(offer(120));
  EXPECT_EQ(stage(), Stage::checking());
  EXPECT_FALSE(controller_->pendingInfo());

  // The cancelled check no longer blocks a new one, whose outcome counts.
  EXPECT_TRUE(controller_->check(false, false));
  answerCheck(offer(121), 0);  // the old one again
  EXPECT_EQ(stage(), Stage::checking());
  answerCheck(offer(122), 1);
  EXPECT_EQ(stage(), Stage::available(offer(122)));

  controller_->startDownload();
  downloads_.back().progress(0.25);
  controller_->cancelDownloadByUser();
  EXPECT_TRUE(downloads_.back().token->isCancelled());
  QCoreApplication::processEvents();  // the stale progress
  downloads_.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_EQ(stage(), Stage::available(offer(122)));
  EXPECT_TRUE(installs_.empty());
}

TEST_F(UpdateControllerStageTest, DownloadProgressInstallAndItsFailures) {
  downloading(offer(120));
  EXPECT_EQ(stage(), Stage::downloading(offer(120), 0));
  downloads_.back().progress(0.5);
  EXPECT_EQ(stage(), Stage::downloading(offer(120), 0));  // applied on the main loop's next turn
  QCoreApplication::processEvents();
  EXPECT_EQ(stage(), Stage::downloading(offer(120), 0.5));
  controller_->dismissSheet();  // refused while downloading
  EXPECT_TRUE(controller_->showSheet());

  // Cancelling returns to the same offer; a new download may start.
  controller_->cancelDownloadByUser();
  EXPECT_EQ(stage(), Stage::available(offer(120)));
  controller_->startDownload();
  ASSERT_EQ(downloads_.size(), 2u);

  installError_ = std::make_exception_ptr(Updater::UpdaterError::installFailed("安装包内没有 .app"));
  downloads_.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_EQ(installs_, std::vector<QString>{"/tmp/x/update.zip"});
  EXPECT_EQ(calls_, std::vector<std::string>{"save"});
  EXPECT_EQ(stage(), Stage::failed("安装更新失败：安装包内没有 .app", false));
  controller_->dismissSheet();
  EXPECT_EQ(stage(), Stage::idle());

  // A failed download of a mandatory update keeps its flag.
  downloading(offer(130, true));
  downloads_.back().done({}, std::make_exception_ptr(Updater::UpdaterError::checksumMismatch()));
  EXPECT_EQ(stage(), Stage::failed("安装包校验失败，已放弃本次更新", true));
  EXPECT_TRUE(controller_->hasMandatoryPending());
}

TEST_F(UpdateControllerStageTest, KeepingTheRunningWorkReturnsToTheOffer) {
  busy_ = true;
  abandon_ = false;  // "继续生成"
  downloading(offer(120));
  downloads_.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_EQ(questions_, 1);
  EXPECT_TRUE(calls_.empty());  // no save, nothing moved
  EXPECT_EQ(stage(), Stage::available(offer(120)));

  abandon_ = true;  // "放弃并关闭"
  controller_->startDownload();
  downloads_.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_EQ(questions_, 2);
  EXPECT_EQ(calls_, std::vector<std::string>{"save"});
}

TEST_F(UpdateControllerStageTest, ATooOldSystemFailsWithTheOffersFlag) {
  systemSupported_ = false;
  for (bool mandatory : {false, true}) {
    UpdateInfo o = offer(120, mandatory);
    o.minimumSystemVersion = "2.40";
    offered(o);
    controller_->startDownload();
    EXPECT_EQ(stage(), Stage::failed("当前系统版本低于新版本要求（至少 2.40）", mandatory));
    EXPECT_TRUE(downloads_.empty());
    controller_->dismissSheet();
  }
}

TEST_F(UpdateControllerStageTest, ForcedUpgrade) {
  // No payload, or one that is no offer: the menu's check.
  controller_->handleUpgradeRequired(std::nullopt);
  EXPECT_EQ(stage(), Stage::checking());
  controller_->cancelCheck();
  controller_->handleUpgradeRequired(json{{"error", "upgrade"}});
  EXPECT_EQ(checks_.size(), 2u);

  // An older optional payload only opens the sheet.
  offered(offer(130));
  controller_->setShowSheet(false);
  controller_->handleUpgradeRequired(asPayload(offer(120)));
  EXPECT_EQ(stage(), Stage::available(offer(130)));
  EXPECT_TRUE(controller_->showSheet());
  // An older mandatory one makes the known newer offer mandatory.
  controller_->handleUpgradeRequired(asPayload(offer(120, true)));
  EXPECT_EQ(stage(), Stage::available(offer(130, true)));
  EXPECT_EQ(controller_->pendingInfo(), offer(130, true));
  // A newer one while mandatory is pending is mandatory too.
  controller_->handleUpgradeRequired(asPayload(offer(140)));
  EXPECT_EQ(stage(), Stage::available(offer(140, true)));

  // The same archive during its download keeps the download.
  SetUp();
  downloading(offer(150));
  downloads_.back().progress(0.4);
  QCoreApplication::processEvents();
  controller_->setShowSheet(false);
  controller_->handleUpgradeRequired(asPayload(offer(150, true)));
  EXPECT_EQ(stage(), Stage::downloading(offer(150, true), 0.4));
  EXPECT_FALSE(downloads_.back().token->isCancelled());
  EXPECT_TRUE(controller_->showSheet());
  // Another target cancels it and is offered.
  controller_->handleUpgradeRequired(asPayload(offer(160)));
  EXPECT_TRUE(downloads_.back().token->isCancelled());
  EXPECT_EQ(stage(), Stage::available(offer(160, true)));
  downloads_.back().done({}, std::make_exception_ptr(CancellationError()));
  EXPECT_EQ(stage(), Stage::available(offer(160, true)));

  // Through the notification centre, as the sender posts it.
  SetUp();
  controller_->observeUpgradeRequired(NotificationCenter::shared());
  NotificationCenter::shared().post(AccountClient::vorlUpgradeRequired, QVariant::fromValue(asPayload(offer(170, true))));
  QCoreApplication::processEvents();
  EXPECT_EQ(stage(), Stage::available(offer(170, true)));
}

TEST_F(UpdateControllerStageTest, QuittingCancelsTheCheckAndTheDownloadThenTerminates) {
  downloading(offer(120, true));
  controller_->cancelCheck();
  controller_->cancelDownloadByUser();
  controller_->terminateApplication();
  EXPECT_TRUE(downloads_.back().token->isCancelled());
  EXPECT_EQ(calls_, std::vector<std::string>{"terminate"});
}

TEST_F(UpdateControllerStageTest, AutomaticChecksDailyAndAfterWaking) {
  controller_->startAutomaticChecks();
  controller_->startAutomaticChecks();  // one action, one timer, one subscription
  EXPECT_EQ(scheduler_.pendingCount(), 1);
  // 08:00 in Shanghai: nothing started yet today, but the schedule waits for midnight.
  scheduler_.advance(8h);
  EXPECT_TRUE(checks_.empty());
  scheduler_.advance(8h);  // 00:00 Shanghai
  ASSERT_EQ(checks_.size(), 1u);
  answerCheck(std::nullopt);

  // Woken the same day: nothing; past midnight: one check at once.
  Q_EMIT wake_.didWake();
  EXPECT_EQ(checks_.size(), 1u);
  scheduler_.clock().advance(24h);  // slept through midnight without the timer firing
  Q_EMIT wake_.didWake();
  EXPECT_EQ(checks_.size(), 2u);
  scheduler_.runUntilIdle();  // the superseded arming, due meanwhile, does nothing
  EXPECT_EQ(checks_.size(), 2u);
  EXPECT_EQ(scheduler_.nextDueIn(), 24h);  // measured again from the wake

  // A due check that could not start runs when the download ends.
  answerCheck(offer(120));
  controller_->startDownload();
  scheduler_.advance(24h);
  EXPECT_EQ(checks_.size(), 2u);
  EXPECT_TRUE(controller_->schedule().hasDeferredCheck);
  controller_->cancelDownloadByUser();
  EXPECT_EQ(checks_.size(), 3u);
  EXPECT_FALSE(controller_->schedule().hasDeferredCheck);
}

TEST_F(UpdateControllerStageTest, TestModeRecordsOutcomesButNotCancellations) {
  controller_->check(true, true);
  answerCheck(std::nullopt);
  controller_->check(true, true);
  failCheck("HTTP 500");
  EXPECT_EQ(stage(), Stage::upToDate());  // automatic: not shown
  // An offer is downloaded at once, without the user.
  controller_->check(true, true);
  answerCheck(offer(120));
  ASSERT_EQ(downloads_.size(), 1u);
  EXPECT_EQ(stage(), Stage::downloading(offer(120), 0));
  downloads_.back().done({}, std::make_exception_ptr(Updater::UpdaterError::downloadFailed("HTTP 404")));
  // A check cancelled, and a download cancelled, write nothing.
  controller_->dismissSheet();
  controller_->check(false, true);
  controller_->cancelCheck();
  answerCheck(offer(130));
  controller_->check(true, true);
  answerCheck(offer(140));
  controller_->cancelDownloadByUser();
  downloads_.back().done({}, std::make_exception_ptr(CancellationError()));
  // An install failure is recorded with its offer.
  controller_->startDownload();
  installError_ = std::make_exception_ptr(Updater::UpdaterError::notInApplications());
  downloads_.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_EQ(results_, (std::vector<std::string>{
                          "upToDate",
                          "failed 下载更新失败：HTTP 500",
                          "available 120",
                          "failed 120 下载更新失败：HTTP 404",
                          "available 140",
                          "failed 140 请先把 App 移动到「应用程序」文件夹后再更新",
                      }));
}

// The program's own check, download and installer against the local test server, on
// a temporary application folder; only the end of the process is replaced.
class UpdateControllerRealTest : public test::FakeServiceTest {};

TEST_F(UpdateControllerRealTest, ChecksDownloadsAndInstallsWithTheRealDefaults) {
  test::ScopedEnvironment mode("VORL_UPDATE_E2E", "1");  // plain HTTP on the loopback host
  InfoDictionary::ScopedOverride build({{"VorlaneEnvironment", "test"}, {"CFBundleVersion", "118"}});
  QTemporaryDir root;
  const QString bundle = root.filePath("Applications/Vorlane.app");
  ASSERT_TRUE(QDir().mkpath(bundle + "/bin"));
  const QString zip = root.filePath("served.zip");
  QByteArray data(3 * Updater::kDownloadBlockBytes, Qt::Uninitialized);  // about three blocks, hardly compressible
  quint32 state = 2463534242u;
  for (qsizetype i = 0; i < data.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    data[i] = char(state);
  }
  test::writeZip(zip, {{"Vorlane.app/", AE_IFDIR, 0755},
                       {"Vorlane.app/bin/", AE_IFDIR, 0755},
                       {"Vorlane.app/bin/vorlane", AE_IFREG, 0755, "#!/bin/sh\nexit 0\n"},
                       {"Vorlane.app/share/", AE_IFDIR, 0755},
                       {"Vorlane.app/share/data", AE_IFREG, 0644, data}});
  QFile served(zip);
  ASSERT_TRUE(served.open(QIODevice::ReadOnly));
  const QByteArray archive = served.readAll();
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
  service_.script("/v1/app/update-check", FakeService::Reply::json(200, {{"updateAvailable", true},
                                                                          {"version", "2.1.0"},
                                                                          {"build", 119},
                                                                          {"downloadURL", (service_.baseURL() + "/a.zip").toStdString()},
                                                                          {"sha256", digest.toStdString()},
                                                                          {"sizeBytes", archive.size()}}));
  service_.script("/a.zip", FakeService::Reply::raw(200, archive, "application/zip"));

  UserDefaults defaults(root.filePath("defaults.json"));
  bool exited = false;
  UpdateController::Dependencies d;
  d.defaults = &defaults;
  d.installer = [&](const QString& path, const std::function<void()>& prepare) {
    Updater::InstallEnvironment e;
    e.runningBundle = bundle;
    e.defaults = &defaults;
    e.waitedProcess = 999'999'999;  // long gone: the relaunch script does not wait
    e.exitProcess = [&] { exited = true; };
    Updater::installAndRelaunch(path, prepare, e);
  };
  d.wakeSource = new WakeSource(qApp);
  d.cleanupAtLaunch = [] {};
  d.writeTestResult = [](const QString&, const std::optional<UpdateInfo>&, const std::optional<QString>&) {};
  UpdateController controller(d);
  std::vector<double> fractions;
  QObject::connect(&controller, &UpdateController::stageChanged, [&] {
    if (controller.stage().is(Stage::Case::downloading)) fractions.push_back(controller.stage().fraction);
  });

  controller.check(false, false);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!controller.stage().is(Stage::Case::available) && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_TRUE(controller.stage().is(Stage::Case::available));
  EXPECT_EQ(controller.stage().offer->build, 119);
  controller.startDownload();
  while (!exited && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_TRUE(exited) << ::testing::PrintToString(controller.stage());
  EXPECT_EQ(controller.stage(), Stage::installing());
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.front(), 0.0);
  EXPECT_GT(fractions.size(), 2u);  // block progress arrived
  QFile program(bundle + "/bin/vorlane");
  ASSERT_TRUE(program.open(QIODevice::ReadOnly));
  EXPECT_EQ(program.readAll(), "#!/bin/sh\nexit 0\n");
  EXPECT_TRUE(QFileInfo::exists(root.filePath("Applications/.vorlane-old-118.app")));
}

}  // namespace
}  // namespace vorlane
