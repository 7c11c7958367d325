/*
 * Drives UpdateController through its stages, from a check by way of an offer and a download to
 * the install, and checks the stage, the sheet and the recorded calls. All tests but the last run
 * over fakes held in f_: requests pile up in checks, downloads and installs, and the test answers
 * them by hand, so work stays under way until it does. Progress goes through the main loop, so
 * events must be processed before it shows. The last test uses the real check, download and
 * installer with a local server and a temporary folder.
 */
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
#include "update_controller_support.h"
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

UpdateInfo offer(qint64 build, bool mandatory = false) { return test::updateOffer(build, mandatory); }

// Writes an offer as the JSON object that handleUpgradeRequired() takes, with key names that the
// update-check reply scripted at the end uses too.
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

// A fresh controller over fakes for each test (SetUp() again within a test for another).
class UpdateControllerStageTest : public test::ServiceTest {
 protected:
  // Assigning f_ destroys the former fakes and their controller, so a test that calls this again
  // starts from a new controller and must hold no reference into the old one.
  void SetUp() override {
    ServiceTest::SetUp();
    f_ = std::make_unique<test::FakeUpdateFunctions>();
    f_->makeController();
  }
  const Stage& stage() const { return f_->controller->stage(); }

  std::unique_ptr<test::FakeUpdateFunctions> f_;
};

TEST_F(UpdateControllerStageTest, InteractiveCheckShowsCheckingThenTheOutcome) {
  EXPECT_EQ(stage(), Stage::idle());
  EXPECT_TRUE(f_->controller->check(false, false));
  EXPECT_EQ(stage(), Stage::checking());
  EXPECT_TRUE(f_->controller->showSheet());
  f_->answerCheck(std::nullopt);
  EXPECT_EQ(stage(), Stage::upToDate());
  f_->controller->dismissSheet();
  EXPECT_EQ(stage(), Stage::idle());
  EXPECT_FALSE(f_->controller->showSheet());

  // The check counts for its day.
  EXPECT_FALSE(f_->controller->schedule().isCheckDue());
  // Asked for by the user, a check runs even though none is due any more that day.
  f_->controller->check(false, false);
  f_->failCheck("HTTP 500");
  EXPECT_EQ(stage(), Stage::failed("下载更新失败：HTTP 500", false));
  EXPECT_TRUE(f_->controller->showSheet());
}

TEST_F(UpdateControllerStageTest, AutomaticChecksStaySilentUntilAnOffer) {
  EXPECT_TRUE(f_->controller->check(true, false));
  EXPECT_EQ(stage(), Stage::idle());
  EXPECT_FALSE(f_->controller->showSheet());
  f_->failCheck("HTTP 502");
  EXPECT_EQ(stage(), Stage::idle());
  EXPECT_FALSE(f_->controller->showSheet());

  f_->controller->check(true, false);
  f_->answerCheck(offer(120));
  EXPECT_EQ(stage(), Stage::available(offer(120)));
  EXPECT_EQ(f_->controller->pendingInfo(), offer(120));
  EXPECT_TRUE(f_->controller->showSheet());
}

TEST_F(UpdateControllerStageTest, AnInteractiveRequestTakesOverARunningAutomaticCheck) {
  EXPECT_TRUE(f_->controller->check(true, false));
  EXPECT_FALSE(f_->controller->check(true, false));  // one at a time
  // False says only that no second check was started. The running one becomes visible all the
  // same, which is why its failure below ends in a failed stage and not in silence.
  EXPECT_FALSE(f_->controller->check(false, false));
  EXPECT_EQ(stage(), Stage::checking());
  EXPECT_TRUE(f_->controller->showSheet());
  ASSERT_EQ(f_->checks.size(), 1u);
  f_->failCheck("HTTP 503");  // now shown
  EXPECT_EQ(stage(), Stage::failed("下载更新失败：HTTP 503", false));
}

TEST_F(UpdateControllerStageTest, ChecksWaitWhileAnUpdateIsUnderWay) {
  struct Case {
    const char* name;
    // The lambdas below capture this and not f_, so they act on the fakes that SetUp() has just
    // made for their case.
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"downloading", [this] { f_->downloading(offer(120)); }},
      {"mandatory offer", [this] { f_->offered(offer(120, true)); }},
      {"mandatory failure", [this] {
         // The failure comes at once from startDownload(), since the system is too old, and
         // carries the offer's mandatory flag.
         f_->systemSupported = false;
         f_->offered(offer(120, true));
         f_->controller->startDownload();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange();
    const Stage before = stage();
    const size_t checks = f_->checks.size();
    // Lowered first, so that a raised sheet can only come from the interactive request.
    f_->controller->setShowSheet(false);
    EXPECT_FALSE(f_->controller->check(true, false));
    EXPECT_FALSE(f_->controller->showSheet());
    EXPECT_FALSE(f_->controller->check(false, false));
    EXPECT_TRUE(f_->controller->showSheet());  // shows what is under way
    EXPECT_EQ(stage(), before);
    EXPECT_EQ(f_->checks.size(), checks);
  }
  // During the install.
  SetUp();
  // Both begin true, so the expectations of false below also prove that the callback ran.
  bool automatic = true, interactive = true;
  f_->duringInstall = [&] {
    EXPECT_EQ(stage(), Stage::installing());
    automatic = f_->controller->check(true, false);
    interactive = f_->controller->check(false, false);
    f_->controller->cancelDownloadByUser();  // nothing during the install
    EXPECT_EQ(stage(), Stage::installing());
  };
  f_->downloading(offer(120));
  f_->downloads.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_FALSE(automatic);
  EXPECT_FALSE(interactive);
  EXPECT_EQ(f_->installs.size(), 1u);
}

TEST_F(UpdateControllerStageTest, ASkippedBuildRaisesTheSheetOnlyWhenAskedOrMandatory) {
  f_->offered(offer(120));
  f_->controller->ignoreOfferedBuild();
  EXPECT_FALSE(f_->controller->showSheet());
  EXPECT_EQ(stage(), Stage::available(offer(120)));
  // The skipped build is stored under a key that ends in the service's base URL, so a skip on one
  // server does not count for another.
  EXPECT_EQ(f_->defaults.number("vorl.update.ignored-build.https://api.example.com"), 120);

  f_->offered(offer(120), true);  // automatic
  EXPECT_EQ(stage(), Stage::available(offer(120)));
  EXPECT_FALSE(f_->controller->showSheet());
  f_->offered(offer(120));  // interactive
  EXPECT_TRUE(f_->controller->showSheet());
  f_->controller->dismissSheet();
  EXPECT_EQ(stage(), Stage::available(offer(120)));  // an offer stays for the top bar

  // The build stored as skipped is still 120, but mandatory outranks it.
  f_->offered(offer(120, true), true);  // mandatory
  EXPECT_TRUE(f_->controller->showSheet());
  f_->controller->ignoreOfferedBuild();  // refused for a mandatory one
  f_->controller->dismissSheet();
  EXPECT_TRUE(f_->controller->showSheet());
}

TEST_F(UpdateControllerStageTest, LateOutcomesOfCancelledOrSupersededWorkChangeNothing) {
  f_->controller->check(false, false);
  // Cancelling a check cancels its token but leaves the stage at checking. The answer that comes
  // later is dropped, so neither the stage nor pendingInfo() takes up build 120.
  f_->controller->cancelCheck();
  EXPECT_TRUE(f_->checkTokens.back()->isCancelled());
  f_->answerCheck(offer(120));
  EXPECT_EQ(stage(), Stage::checking());
  EXPECT_FALSE(f_->controller->pendingInfo());

  // The cancelled check no longer blocks a new one, whose outcome counts.
  EXPECT_TRUE(f_->controller->check(false, false));
  // The second argument picks which check is answered, counted from 0: this is the cancelled one
  // once more, and 1 below is the running one.
  f_->answerCheck(offer(121), 0);  // the old one again
  EXPECT_EQ(stage(), Stage::checking());
  f_->answerCheck(offer(122), 1);
  EXPECT_EQ(stage(), Stage::available(offer(122)));

  f_->controller->startDownload();
  // This progress waits in the event queue while the download is cancelled, and must not bring the
  // downloading stage back when it is delivered.
  f_->downloads.back().progress(0.25);
  f_->controller->cancelDownloadByUser();
  EXPECT_TRUE(f_->downloads.back().token->isCancelled());
  QCoreApplication::processEvents();  // the stale progress
  f_->downloads.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_EQ(stage(), Stage::available(offer(122)));
  EXPECT_TRUE(f_->installs.empty());
}

TEST_F(UpdateControllerStageTest, DownloadProgressInstallAndItsFailures) {
  f_->downloading(offer(120));
  EXPECT_EQ(stage(), Stage::downloading(offer(120), 0));
  f_->downloads.back().progress(0.5);
  EXPECT_EQ(stage(), Stage::downloading(offer(120), 0));  // applied on the main loop's next turn
  QCoreApplication::processEvents();
  EXPECT_EQ(stage(), Stage::downloading(offer(120), 0.5));
  f_->controller->dismissSheet();  // refused while downloading
  EXPECT_TRUE(f_->controller->showSheet());

  // Cancelling returns to the same offer; a new download may start.
  f_->controller->cancelDownloadByUser();
  EXPECT_EQ(stage(), Stage::available(offer(120)));
  f_->controller->startDownload();
  ASSERT_EQ(f_->downloads.size(), 2u);

  f_->installError = std::make_exception_ptr(Updater::UpdaterError::installFailed("安装包内没有 .app"));
  f_->downloads.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_EQ(f_->installs, std::vector<QString>{"/tmp/x/update.zip"});
  EXPECT_EQ(f_->calls, std::vector<std::string>{"save"});
  EXPECT_EQ(stage(), Stage::failed("安装更新失败：安装包内没有 .app", false));
  f_->controller->dismissSheet();
  EXPECT_EQ(stage(), Stage::idle());

  // A failed download of a mandatory update keeps its flag.
  f_->downloading(offer(130, true));
  // An empty path with an exception is how a download reports failure; a path with a null
  // exception hands the archive to the installer.
  f_->downloads.back().done({}, std::make_exception_ptr(Updater::UpdaterError::checksumMismatch()));
  EXPECT_EQ(stage(), Stage::failed("安装包校验失败，已放弃本次更新", true));
  EXPECT_TRUE(f_->controller->hasMandatoryPending());
}

TEST_F(UpdateControllerStageTest, KeepingTheRunningWorkReturnsToTheOffer) {
  f_->busy = true;
  f_->abandon = false;  // "继续生成"
  f_->downloading(offer(120));
  f_->downloads.back().done("/tmp/x/update.zip", nullptr);
  // The question comes before the save and the install: keeping the work leaves both undone, and
  // the offer can be downloaded again.
  EXPECT_EQ(f_->questions, 1);
  EXPECT_TRUE(f_->calls.empty());  // no save, nothing moved
  EXPECT_EQ(stage(), Stage::available(offer(120)));

  f_->abandon = true;  // "放弃并关闭"
  f_->controller->startDownload();
  f_->downloads.back().done("/tmp/x/update.zip", nullptr);
  EXPECT_EQ(f_->questions, 2);
  EXPECT_EQ(f_->calls, std::vector<std::string>{"save"});
}

TEST_F(UpdateControllerStageTest, ATooOldSystemFailsWithTheOffersFlag) {
  f_->systemSupported = false;
  // The optional round has to come first: both rounds share one controller, and a mandatory
  // failure holds back further checks.
  for (bool mandatory : {false, true}) {
    UpdateInfo o = offer(120, mandatory);
    o.minimumSystemVersion = "2.40";
    f_->offered(o);
    f_->controller->startDownload();
    EXPECT_EQ(stage(), Stage::failed("当前系统版本低于新版本要求（至少 2.40）", mandatory));
    EXPECT_TRUE(f_->downloads.empty());
    f_->controller->dismissSheet();
  }
}

TEST_F(UpdateControllerStageTest, ForcedUpgrade) {
  // No payload, or one that is no offer: the menu's check.
  f_->controller->handleUpgradeRequired(std::nullopt);
  EXPECT_EQ(stage(), Stage::checking());
  // Without this the second call would meet a running check and start none.
  f_->controller->cancelCheck();
  f_->controller->handleUpgradeRequired(json{{"error", "upgrade"}});
  EXPECT_EQ(f_->checks.size(), 2u);

  // An older optional payload only opens the sheet.
  f_->offered(offer(130));
  f_->controller->setShowSheet(false);
  f_->controller->handleUpgradeRequired(asPayload(offer(120)));
  EXPECT_EQ(stage(), Stage::available(offer(130)));
  EXPECT_TRUE(f_->controller->showSheet());
  // An older mandatory one makes the known newer offer mandatory.
  f_->controller->handleUpgradeRequired(asPayload(offer(120, true)));
  // The build stays at the newer 130; only the flag is taken from the payload for 120.
  EXPECT_EQ(stage(), Stage::available(offer(130, true)));
  EXPECT_EQ(f_->controller->pendingInfo(), offer(130, true));
  // A newer one while mandatory is pending is mandatory too.
  f_->controller->handleUpgradeRequired(asPayload(offer(140)));
  // The payload itself is optional; the flag comes from the offer it replaces.
  EXPECT_EQ(stage(), Stage::available(offer(140, true)));

  // The same archive during its download keeps the download.
  SetUp();
  f_->downloading(offer(150));
  f_->downloads.back().progress(0.4);
  QCoreApplication::processEvents();
  f_->controller->setShowSheet(false);
  f_->controller->handleUpgradeRequired(asPayload(offer(150, true)));
  // The offer changes in place: the fraction stays 0.4 and the token is untouched, while the flag
  // turns true.
  EXPECT_EQ(stage(), Stage::downloading(offer(150, true), 0.4));
  EXPECT_FALSE(f_->downloads.back().token->isCancelled());
  EXPECT_TRUE(f_->controller->showSheet());
  // Another target cancels it and is offered.
  f_->controller->handleUpgradeRequired(asPayload(offer(160)));
  EXPECT_TRUE(f_->downloads.back().token->isCancelled());
  // Mandatory although this payload is not, because the download it replaces had become so.
  EXPECT_EQ(stage(), Stage::available(offer(160, true)));
  // The cancelled download reports last; its CancellationError must not turn the new offer into a
  // failure.
  f_->downloads.back().done({}, std::make_exception_ptr(CancellationError()));
  EXPECT_EQ(stage(), Stage::available(offer(160, true)));

  // Through the notification centre, as the sender posts it.
  SetUp();
  f_->controller->observeUpgradeRequired(NotificationCenter::shared());
  NotificationCenter::shared().post(AccountClient::vorlUpgradeRequired, QVariant::fromValue(asPayload(offer(170, true))));
  // Events are processed before the stage is read, as the post may reach the controller by way of
  // the main loop.
  QCoreApplication::processEvents();
  EXPECT_EQ(stage(), Stage::available(offer(170, true)));
}

TEST_F(UpdateControllerStageTest, QuittingCancelsTheCheckAndTheDownloadThenTerminates) {
  f_->downloading(offer(120, true));
  f_->controller->cancelCheck();
  f_->controller->cancelDownloadByUser();
  f_->controller->terminateApplication();
  // A mandatory download is cancelled too, and no save comes before terminate.
  EXPECT_TRUE(f_->downloads.back().token->isCancelled());
  EXPECT_EQ(f_->calls, std::vector<std::string>{"terminate"});
}

TEST_F(UpdateControllerStageTest, AutomaticChecksDailyAndAfterWaking) {
  f_->controller->startAutomaticChecks();
  f_->controller->startAutomaticChecks();  // one action, one timer, one subscription
  EXPECT_EQ(f_->scheduler.pendingCount(), 1);
  // 08:00 in Shanghai: nothing started yet today, but the schedule waits for midnight.
  f_->scheduler.advance(8h);
  EXPECT_TRUE(f_->checks.empty());
  f_->scheduler.advance(8h);  // 00:00 Shanghai
  ASSERT_EQ(f_->checks.size(), 1u);
  f_->answerCheck(std::nullopt);

  // Woken the same day: nothing; past midnight: one check at once.
  Q_EMIT f_->wake.didWake();
  EXPECT_EQ(f_->checks.size(), 1u);
  // Only the clock moves, not the scheduler, so midnight passes with the timer still waiting.
  f_->scheduler.clock().advance(24h);  // slept through midnight without the timer firing
  Q_EMIT f_->wake.didWake();
  EXPECT_EQ(f_->checks.size(), 2u);
  f_->scheduler.runUntilIdle();  // the superseded arming, due meanwhile, does nothing
  EXPECT_EQ(f_->checks.size(), 2u);
  EXPECT_EQ(f_->scheduler.nextDueIn(), 24h);  // measured again from the wake

  // A due check that could not start runs when the download ends.
  f_->answerCheck(offer(120));
  f_->controller->startDownload();
  // Midnight falls during the download: the check is refused and noted as deferred.
  f_->scheduler.advance(24h);
  EXPECT_EQ(f_->checks.size(), 2u);
  EXPECT_TRUE(f_->controller->schedule().hasDeferredCheck);
  // Ending the download, even by cancelling it, runs the deferred check at once and clears the
  // flag.
  f_->controller->cancelDownloadByUser();
  EXPECT_EQ(f_->checks.size(), 3u);
  EXPECT_FALSE(f_->controller->schedule().hasDeferredCheck);
}

TEST_F(UpdateControllerStageTest, TestModeRecordsOutcomesButNotCancellations) {
  // True as the second argument selects the test mode, in which outcomes are written to results;
  // the first argument still decides between automatic and interactive.
  f_->controller->check(true, true);
  f_->answerCheck(std::nullopt);
  f_->controller->check(true, true);
  f_->failCheck("HTTP 500");
  EXPECT_EQ(stage(), Stage::upToDate());  // automatic: not shown
  // An offer is downloaded at once, without the user.
  f_->controller->check(true, true);
  f_->answerCheck(offer(120));
  ASSERT_EQ(f_->downloads.size(), 1u);
  EXPECT_EQ(stage(), Stage::downloading(offer(120), 0));
  f_->downloads.back().done({}, std::make_exception_ptr(Updater::UpdaterError::downloadFailed("HTTP 404")));
  // A check cancelled, and a download cancelled, write nothing.
  f_->controller->dismissSheet();
  f_->controller->check(false, true);
  f_->controller->cancelCheck();
  // Build 130 is answered after the cancellation, so it has no entry in the list below.
  f_->answerCheck(offer(130));
  f_->controller->check(true, true);
  f_->answerCheck(offer(140));
  f_->controller->cancelDownloadByUser();
  f_->downloads.back().done({}, std::make_exception_ptr(CancellationError()));
  // An install failure is recorded with its offer.
  f_->controller->startDownload();
  f_->installError = std::make_exception_ptr(Updater::UpdaterError::notInApplications());
  f_->downloads.back().done("/tmp/x/update.zip", nullptr);
  // Entries stand in the order of the outcomes. A failure carries a build only once there is an
  // offer: none for the check that ended in HTTP 500, 120 for the failed download, 140 for the
  // failed install.
  EXPECT_EQ(f_->results, (std::vector<std::string>{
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
  // The running build is 118, so the offered 119 counts as newer; the same 118 names the backup
  // folder looked for at the end.
  InfoDictionary::ScopedOverride build({{"VorlaneEnvironment", "test"}, {"CFBundleVersion", "118"}});
  QTemporaryDir root;
  const QString bundle = root.filePath("Applications/Vorlane.app");
  // Only empty folders are made, so the program read at the end can only have come from the
  // archive.
  ASSERT_TRUE(QDir().mkpath(bundle + "/bin"));
  const QString zip = root.filePath("served.zip");
  QByteArray data(3 * Updater::kDownloadBlockBytes, Qt::Uninitialized);  // about three blocks, hardly compressible
  // A xorshift generator with a fixed start, which must not be zero or it would stay zero for
  // ever. The bytes are the same on each run and hardly shrink in the zip, so the download takes
  // several blocks and its progress can be seen.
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
  // Digest and size are taken from the very bytes served; a digest that differs would end in a
  // checksum failure and no install.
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
  // The real installer, pointed at the temporary bundle and defaults. Leaving the process is
  // replaced by setting exited, which the second loop waits for. The references captured here are
  // to locals declared before the controller, so they outlive it.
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
  // One limit of 20 s covers both loops, so a slow check leaves less for the download. Events are
  // pumped because replies and progress arrive on the main loop. If time runs out the loop just
  // ends, and the ASSERT after it fails.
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
  // The stage stays at installing because the replaced exit returns instead of ending the process.
  EXPECT_EQ(controller.stage(), Stage::installing());
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.front(), 0.0);
  EXPECT_GT(fractions.size(), 2u);  // block progress arrived
  QFile program(bundle + "/bin/vorlane");
  ASSERT_TRUE(program.open(QIODevice::ReadOnly));
  EXPECT_EQ(program.readAll(), "#!/bin/sh\nexit 0\n");
  // The former bundle has been moved aside under its own build number and is still there after the
  // install.
  EXPECT_TRUE(QFileInfo::exists(root.filePath("Applications/.vorlane-old-118.app")));
}

}  // namespace
}  // namespace vorlane
