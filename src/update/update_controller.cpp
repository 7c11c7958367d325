/*
 * Drives one update from offer to install as a state machine: a check yields an offer, the offer a
 * download, the download an archive that the installer takes over. stage_ says where this stands,
 * while pendingInfo_ keeps the latest offer through stages that carry none, such as failed. Each
 * check or download gets a fresh id and a cancellation token, and a completion acts on the stage
 * only while its id is still the stored one; cancelling clears the id first. A finished check or
 * download clears its task before it retries a deferred check, because check() refuses to start
 * while either is set.
 */
#include "update/update_controller.h"

#include "core/replace_file_atomically.h"
#include "core/cancellation_token.h"
#include "core/info_dictionary.h"
#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "core/when_finished.h"
#include "platform/wake/wake_source.h"
#include "service/account_client.h"
#include "snapshot/busy_state.h"
#include "snapshot/workspace_notifications.h"
#include "update/running_work_question.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace vorlane {

namespace {

void reportUnwritable(const QString& description) {
  const QByteArray line = (QStringLiteral("VORL update E2E: 无法写入结果: ") + description + u'\n').toUtf8();
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  std::fflush(stderr);
}

// What the user is shown of a failure.
QString describe(const std::exception_ptr& error) {
  // Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null, so
  // callers test it first. An Error with an empty message falls back to what().
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return e.message().isEmpty() ? QString::fromUtf8(e.what()) : e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("未知错误");
  }
}

// Separates a stop that was asked for from a real failure, so that cancelling is never shown as an
// error. Needs a non-null pointer, like describe().
bool isCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CancellationError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Runs blocking work on a worker and hands its end to the main thread.
template <class T>
void runOffMainThread(std::function<T()> work, UpdateController::Completion<T> done) {
  runOnPool([work = std::move(work), done = std::move(done)] {
    std::optional<T> value;
    std::exception_ptr error;
    // An exception cannot leave the worker by itself, so it is caught here and travels to the main
    // thread as a pointer.
    try {
      value.emplace(work());
    } catch (...) {
      error = std::current_exception();
    }
    // Queued on the application object, so `done` runs later from the main event loop. After a
    // failure the value is a default-constructed T, which means a completion must look at the
    // error before it uses the value: for a check, an empty optional alone would read as "up to
    // date".
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        handOff::marked(
            [done, value = std::move(value), error]() mutable { done(value ? std::move(*value) : T{}, error); }),
        Qt::QueuedConnection);
  });
}

// Fills each empty member and leaves the supplied ones alone. The constructor relies on the
// scheduler and the service URL being set afterwards, as it dereferences both.
UpdateController::Dependencies withDefaults(UpdateController::Dependencies d) {
  if (!d.defaults) d.defaults = &UserDefaults::standard();
  if (!d.serviceBaseURL) d.serviceBaseURL = AccountClient::baseURL();
  if (!d.fetchUpdate) {
    d.fetchUpdate = [](const std::shared_ptr<CancellationToken>& token,
                       UpdateController::Completion<std::optional<Updater::UpdateInfo>> done) {
      // The worker shares ownership of the token, so it can still read it after the controller has
      // dropped its own reference.
      runOffMainThread<std::optional<Updater::UpdateInfo>>(
          [token] { return Updater::check(QStringLiteral("stable"), HTTPClientSession::shared(), token); },
          std::move(done));
    };
  }
  if (!d.downloadUpdate) {
    d.downloadUpdate = [](const Updater::UpdateInfo& info, Updater::DownloadProgress progress,
                          const std::shared_ptr<CancellationToken>& token, UpdateController::Completion<QString> done) {
      runOffMainThread<QString>([info, progress, token] { return Updater::download(info, progress, token); },
                                std::move(done));
    };
  }
  if (!d.installer) {
    d.installer = [](const QString& zip, const std::function<void()>& prepare) {
      Updater::installAndRelaunch(zip, prepare);
    };
  }
  if (!d.confirmAbandon) d.confirmAbandon = &UpdateController::defaultConfirmAbandon;
  if (!d.terminateApplication) d.terminateApplication = &UpdateController::defaultTerminateApplication;
  if (!d.scheduler) d.scheduler = &Scheduler::main();
  if (!d.wakeSource) d.wakeSource = &SystemWakeSource::shared();
  if (!d.hasRunningWork) d.hasRunningWork = [] { return !BusyState::shared().activeTasks.isEmpty(); };
  if (!d.requestWorkspaceSave) {
    d.requestWorkspaceSave = [] { NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested); };
  }
  if (!d.isSystemVersionSupported) {
    d.isSystemVersionSupported = [](const QString& minimum) { return Updater::isSystemVersionSupported(minimum); };
  }
  if (!d.writeTestResult) {
    d.writeTestResult = [](const QString& status, const std::optional<Updater::UpdateInfo>& info,
                           const std::optional<QString>& error) {
      UpdateController::writeUpdateTestResult(status, info, error);
    };
  }
  if (!d.cleanupAtLaunch) d.cleanupAtLaunch = [] { Updater::cleanupPreviousBackupInBackground(); };
  return d;
}

}  // namespace

UpdateController::Stage UpdateController::Stage::available(Updater::UpdateInfo offer) {
  Stage s = of(Case::available);
  s.offer = std::move(offer);
  return s;
}

UpdateController::Stage UpdateController::Stage::downloading(Updater::UpdateInfo offer, double fraction) {
  Stage s = of(Case::downloading);
  s.offer = std::move(offer);
  s.fraction = fraction;
  return s;
}

// A failed stage carries no offer, so whether the update was mandatory is copied in here;
// otherwise a failure would release the user from a mandatory update.
UpdateController::Stage UpdateController::Stage::failed(QString message, bool mandatory) {
  Stage s = of(Case::failed);
  s.message = std::move(message);
  s.mandatory = mandatory;
  return s;
}

UpdateController::UpdateController(QObject* parent) : UpdateController(Dependencies{}, parent) {}

// Members are initialised in the order the class declares them, so dependencies_ has to stay
// declared before ignoredBuildKey_ and schedule_, which both read it. The key ends in the service
// URL, so a build skipped on one service is still offered by another.
UpdateController::UpdateController(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      dependencies_(withDefaults(std::move(dependencies))),
      ignoredBuildKey_(QStringLiteral("vorl.update.ignored-build.") + *dependencies_.serviceBaseURL),
      schedule_(*dependencies_.scheduler) {
  dependencies_.cleanupAtLaunch();
}

// Completions may still arrive after this. They hold a QPointer, find it null and return, and a
// finished archive is discarded on that path.
UpdateController::~UpdateController() {
  if (checkTask_) checkTask_->cancel();
  if (downloadTask_) downloadTask_->cancel();
  // The launch clean-up reads the settings; they must not be torn down under it.
  Updater::waitForBackgroundCleanup();
}

// An equal stage emits nothing. The new value is stored before the signal, so slots read the new
// state; hasMandatoryPending depends on stage_ alone and therefore shares this signal.
void UpdateController::setStage(Stage stage) {
  if (stage == stage_) return;
  stage_ = std::move(stage);
  Q_EMIT stageChanged();
}

void UpdateController::setShowSheet(bool show) {
  if (show == showSheet_) return;
  showSheet_ = show;
  Q_EMIT showSheetChanged();
}

void UpdateController::setPendingInfo(std::optional<Updater::UpdateInfo> info) {
  if (info == pendingInfo_) return;
  pendingInfo_ = std::move(info);
  Q_EMIT pendingInfoChanged();
}

bool UpdateController::hasMandatoryPending() const {
  switch (stage_.which) {
    case Stage::Case::available:
    case Stage::Case::downloading:
      return stage_.offer && stage_.offer->mandatory;
    case Stage::Case::failed:
      return stage_.mandatory;
    default:
      return false;
  }
}

// Settings hold numbers as doubles, which are exact for whole numbers up to 2^53. With nothing
// stored the result is 0.
qint64 UpdateController::ignoredBuild() const {
  return qint64(dependencies_.defaults->number(ignoredBuildKey_).value_or(0));
}

// Called once a check or download has ended. If check() still refuses, for example because a
// mandatory offer is pending, the schedule keeps its flag and the next call tries again.
void UpdateController::runDeferredCheck() {
  if (schedule_.hasDeferredCheck) schedule_.runDueCheck();
}

// The return value feeds the schedule: false for an automatic check leaves it marked as deferred,
// true records the day as checked.
bool UpdateController::check(bool automatic, bool endToEnd) {
  // A new outcome would overwrite the stage, so no check starts during a download or install, or
  // while a mandatory update is unresolved.
  if (downloadTask_ || stage_.is(Stage::Case::installing) || hasMandatoryPending()) {
    if (!automatic) setShowSheet(true);  // shows what is under way
    return false;
  }
  if (checkTask_) {
    if (!automatic) {
      // Takes over the running check: its outcome will be shown.
      checkIsInteractive_ = true;
      setStage(Stage::checking());
      setShowSheet(true);
    }
    return false;
  }
  // An automatic check leaves the stage and the sheet as they are until it has an outcome.
  checkIsInteractive_ = !automatic;
  if (!automatic) {
    setStage(Stage::checking());
    setShowSheet(true);
  }
  const QUuid id = QUuid::createUuid();
  checkID_ = id;
  // Recorded at the start, so a check that fails still uses up its day, and a manual one counts
  // too. A manual check at 15:30 UTC belongs to the day ending at 16:00 UTC, so the timer at 16:00
  // finds another one due.
  schedule_.markCheckStarted();
  runCheck(id, endToEnd);
  return true;
}

void UpdateController::runCheck(const QUuid& id, bool endToEnd) {
  auto token = CancellationToken::create();
  // Stored before the fetch begins, because a supplied fetchUpdate may complete within the call
  // and finishCheck() must then find the task to clear.
  checkTask_ = token;
  QPointer<UpdateController> self(this);
  dependencies_.fetchUpdate(token, [self, id, token, endToEnd](std::optional<Updater::UpdateInfo> offer,
                                                               std::exception_ptr error) {
    if (!self) return;
    UpdateController& c = *self;
    // A replaced or cancelled check falls through every branch below. checkIsInteractive_ is read
    // now, not when the check began, so a user who joined an automatic check midway sees its
    // result.
    const bool current = c.checkID_ == id && !token->isCancelled();
    if (current && error && !isCancellation(error)) {
      const QString message = describe(error);
      if (c.checkIsInteractive_) {
        c.setStage(Stage::failed(message, false));
        c.setShowSheet(true);
      }  // an automatic check fails silently
      if (endToEnd) c.dependencies_.writeTestResult(QStringLiteral("failed"), std::nullopt, message);
    } else if (current && !error && !offer) {
      c.setPendingInfo(std::nullopt);
      c.setStage(Stage::upToDate());
      if (endToEnd) c.dependencies_.writeTestResult(QStringLiteral("upToDate"), std::nullopt, std::nullopt);
    } else if (current && !error) {
      const Updater::UpdateInfo o = *offer;
      c.setPendingInfo(o);
      c.setStage(Stage::available(o));
      // A skipped build does not raise the sheet again by itself.
      if (c.checkIsInteractive_ || o.mandatory || c.ignoredBuild() != o.build) c.setShowSheet(true);
      if (endToEnd) {
        c.dependencies_.writeTestResult(QStringLiteral("available"), o, std::nullopt);
        // Closes the check before the download starts. finishCheck() below then finds no matching
        // id and does nothing, leaving any deferred check to the download's own end.
        c.checkTask_.reset();
        c.checkID_.reset();
        c.startDownload();
      }
    }
    c.finishCheck(id);
  });
}

void UpdateController::finishCheck(const QUuid& id) {
  // An empty checkID_ is unequal to every id, so this also returns after cancelCheck().
  if (checkID_ != id) return;
  checkTask_.reset();
  checkID_.reset();
  checkIsInteractive_ = false;
  runDeferredCheck();
}

void UpdateController::startDownload() {
  if (!stage_.is(Stage::Case::available) || downloadTask_) return;
  // Copied, because the setStage() calls below replace the stage that holds the offer.
  const Updater::UpdateInfo o = *stage_.offer;
  // A check still running could otherwise finish during the download and replace its stage.
  cancelCheck();
  if (!dependencies_.isSystemVersionSupported(o.minimumSystemVersion)) {
    setStage(Stage::failed(QStringLiteral("当前系统版本低于新版本要求（至少 ") + o.minimumSystemVersion +
                               QStringLiteral("）"),
                           o.mandatory));
    runDeferredCheck();
    return;
  }
  setPendingInfo(o);
  setStage(Stage::downloading(o, 0));
  const QUuid id = QUuid::createUuid();
  // Set before runDownload(), whose progress and completion are matched against it.
  downloadID_ = id;
  runDownload(id, o);
}

void UpdateController::runDownload(const QUuid& id, const Updater::UpdateInfo& info) {
  auto token = CancellationToken::create();
  downloadTask_ = token;
  QPointer<UpdateController> self(this);
  const Updater::DownloadProgress progress = [self, id, info](double fraction) {
    // From the download's thread: applied on the main thread, with the same id test.
    postToMainThread<UpdateController>(self, [id, info, fraction](UpdateController& owner) {
      owner.applyDownloadProgress(fraction, id, info);
    });
  };
  dependencies_.downloadUpdate(info, progress, token, [self, id, info, token](QString zipPath, std::exception_ptr error) {
    // With the controller gone nobody will install the archive, so it is deleted here.
    if (!self) {
      if (!error) Updater::discardDownloadedArchive(zipPath);
      return;
    }
    // Cancelling may come too late to stop a download that has just succeeded. The archive is
    // dropped and the success is turned into a cancellation, which takes the ordinary failure
    // path.
    if (!error && token->isCancelled()) {
      Updater::discardDownloadedArchive(zipPath);
      error = std::make_exception_ptr(CancellationError());
    }
    if (error) {
      self->downloadFailed(id, info, error);
    } else if (self->downloadID_ != id) {
      Updater::discardDownloadedArchive(zipPath);
    } else {
      self->installDownloaded(id, info, zipPath);
      // The installer and its question run outside code, during which the controller may have been
      // destroyed.
      if (!self) return;
    }
    self->finishDownload(id);
  });
}

void UpdateController::installDownloaded(const QUuid& id, const Updater::UpdateInfo& info, const QString& zipPath) {
  // Set before the installer runs, so that check(), dismissSheet() and cancelDownloadByUser()
  // refuse while files are being replaced.
  setStage(Stage::installing());
  try {
    // When the user keeps the running work, prepareForExit() throws CancellationError through the
    // installer into the handler below, which puts the offer back.
    dependencies_.installer(zipPath, [this] { prepareForExit(); });
  } catch (...) {
    Updater::discardDownloadedArchive(zipPath);
    downloadFailed(id, info, std::current_exception());
    return;
  }
  // Only a replaced installer returns.
  Updater::discardDownloadedArchive(zipPath);
}

void UpdateController::downloadFailed(const QUuid& id, const Updater::UpdateInfo& info, std::exception_ptr error) {
  if (downloadID_ != id) return;
  // Prefers pendingInfo_, since handleUpgradeRequired() may have made the same archive mandatory
  // after this download began; `info` is the copy from its start.
  const Updater::UpdateInfo offer = pendingInfo_ ? *pendingInfo_ : info;
  if (isCancellation(error)) {
    // Cancelled, or the user kept the running work: the offer stays on screen.
    setStage(Stage::available(offer));
    return;
  }
  const QString message = describe(error);
  setStage(Stage::failed(message, offer.mandatory));
  // Called for every real download failure; the default writer ignores it outside the update test
  // mode.
  dependencies_.writeTestResult(QStringLiteral("failed"), info, message);
}

void UpdateController::finishDownload(const QUuid& id) {
  if (downloadID_ != id) return;
  downloadTask_.reset();
  downloadID_.reset();
  runDeferredCheck();
}

void UpdateController::applyDownloadProgress(double fraction, const QUuid& id, const Updater::UpdateInfo& info) {
  // Progress is posted across threads and can arrive late. Without the stage test, a leftover
  // report would turn installing back into downloading.
  if (downloadID_ != id || !stage_.is(Stage::Case::downloading)) return;
  setStage(Stage::downloading(pendingInfo_ ? *pendingInfo_ : info, fraction));
}

void UpdateController::prepareForExit() {
  // The question is put only when work is running, and a refusal throws before the save is
  // requested.
  if (dependencies_.hasRunningWork() && !dependencies_.confirmAbandon()) throw CancellationError();
  // Saved before anything moves.
  dependencies_.requestWorkspaceSave();
}

bool UpdateController::defaultConfirmAbandon() {
  if (!RunningWorkQuestion::isInstalled()) return true;
  return confirmAbandonRunningWork();
}

void UpdateController::defaultTerminateApplication() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // Queued, so the calling code returns to the event loop before the application quits.
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
  }
}

void UpdateController::terminateApplication() { dependencies_.terminateApplication(); }

// Clears the id first, so an outcome delivered from within cancel() already counts as superseded.
// The stage is left as it is; startDownload() and handleUpgradeRequired() set the next one
// themselves.
void UpdateController::cancelCheck() {
  checkID_.reset();
  if (checkTask_) checkTask_->cancel();
  checkTask_.reset();
  checkIsInteractive_ = false;
}

void UpdateController::cancelDownload() {
  downloadID_.reset();
  if (downloadTask_) downloadTask_->cancel();
  downloadTask_.reset();
}

void UpdateController::cancelDownloadByUser() {
  if (!downloadTask_) return;
  if (!stage_.is(Stage::Case::downloading)) return;  // the install is under way
  const Updater::UpdateInfo o = *stage_.offer;
  cancelDownload();
  // The offer keeps its mandatory flag, so cancelling the download of a mandatory update does not
  // make the sheet dismissible.
  setStage(Stage::available(o));
  runDeferredCheck();
}

void UpdateController::dismissSheet() {
  // A mandatory update, a download and an install hold the sheet open. A running check does not,
  // and an interactive one opens the sheet again if it ends in an offer or a failure.
  if (hasMandatoryPending() || downloadTask_ || stage_.is(Stage::Case::installing)) return;
  setShowSheet(false);
  // An offer stays, so the top bar can still show it.
  if (!stage_.is(Stage::Case::available)) setStage(Stage::idle());
}

void UpdateController::ignoreOfferedBuild() {
  if (!stage_.is(Stage::Case::available) || stage_.offer->mandatory || downloadTask_) return;
  // One build is remembered, and a later skip replaces it. After skipping 120, an automatic check
  // that finds 120 again leaves the sheet closed, while 121, or 120 offered as mandatory, opens
  // it. The stage stays available.
  dependencies_.defaults->set(ignoredBuildKey_, double(stage_.offer->build));
  setShowSheet(false);
}

void UpdateController::handleUpgradeRequired(const std::optional<nlohmann::json>& payload) {
  std::optional<Updater::UpdateInfo> sent;
  if (payload) {
    // An object that does not parse is treated like a missing one: an interactive check asks the
    // service for the offer instead.
    try {
      sent = Updater::parseUpdateInfo(*payload);
    } catch (const Updater::UpdaterError&) {
    }
  }
  if (!sent) {
    check(false, false);
    return;
  }
  const std::optional<Updater::UpdateInfo> known =
      (stage_.is(Stage::Case::available) || stage_.is(Stage::Case::downloading)) ? stage_.offer : pendingInfo_;
  Updater::UpdateInfo target;
  // A forced upgrade never swaps a newer known offer for an older one. With 120 known and a
  // mandatory 118 sent, the target is 120 through requiringUpgrade(), unless a mandatory update is
  // already pending, in which case 120 just stays on screen.
  if (known && sent->build < known->build) {
    if (!sent->mandatory || hasMandatoryPending()) {
      setShowSheet(true);  // the newer known offer stays
      return;
    }
    target = known->requiringUpgrade();
  } else {
    // An equal or newer build replaces the known one, but a sent offer not marked mandatory must
    // not loosen a requirement already in force.
    target = hasMandatoryPending() ? sent->requiringUpgrade() : *sent;
  }
  cancelCheck();
  // Build, address and hash together identify the archive; other fields, such as the mandatory
  // flag, may differ without a new download.
  if (stage_.is(Stage::Case::downloading) && stage_.offer->build == target.build &&
      stage_.offer->downloadURL == target.downloadURL && stage_.offer->sha256 == target.sha256) {
    // The same archive: the running download carries on.
    const double fraction = stage_.fraction;
    // Progress and failure handling read pendingInfo_, so without this the next progress report
    // would bring the old offer back into the stage.
    setPendingInfo(target);
    setStage(Stage::downloading(target, fraction));
    setShowSheet(true);
    return;
  }
  cancelDownload();
  setPendingInfo(target);
  setStage(Stage::available(target));
  setShowSheet(true);
}

void UpdateController::observeUpgradeRequired(NotificationCenter& center) {
  // Repeated calls move the subscription instead of adding a second one, so each notification is
  // handled once.
  disconnect(upgradeObserver_);
  upgradeObserver_ = connect(&center, &NotificationCenter::posted, this, [this](const QString& name, const QVariant& object) {
    if (name != AccountClient::vorlUpgradeRequired) return;
    std::optional<nlohmann::json> payload;
    if (object.canConvert<nlohmann::json>()) {
      nlohmann::json value = object.value<nlohmann::json>();
      // Any other JSON value, such as an array or a string, is passed on as no payload and leads
      // to a check.
      if (value.is_object()) payload = std::move(value);
    }
    handleUpgradeRequired(payload);
  });
}

void UpdateController::startAutomaticChecks() {
  // The two guards make repeated calls harmless. start() only arms the timer for the next midnight
  // and runs no check at once.
  if (!schedule_.check) {
    QPointer<UpdateController> self(this);
    schedule_.check = [self] { return self && self->check(true, false); };
    schedule_.start();
  }
  if (wakeObserver_) return;
  wakeObserver_ = connect(dependencies_.wakeSource, &WakeSource::didWake, this, [this] {
    if (!schedule_.check) return;
    // A midnight missed in sleep is caught up, and the timer measured from now.
    schedule_.runDueCheck();
    // After a wake at 20:00 UTC this arms a wait of 20 hours, to the next 16:00 UTC, in place of
    // the one set before the sleep.
    schedule_.start();
  });
}

const EnvironmentSnapshot& UpdateController::updateTestEnvironment() {
  static const EnvironmentSnapshot snapshot = processEnvironment();
  return snapshot;
}

bool UpdateController::isEndToEndUpdateMode() { return isEndToEndUpdateMode(updateTestEnvironment()); }

bool UpdateController::isEndToEndUpdateMode(const EnvironmentSnapshot& environment) {
  if (environment.value(QStringLiteral("VORL_UPDATE_E2E")) != QLatin1String("1")) return false;
  const std::optional<QString> build = InfoDictionary::value(QStringLiteral("VorlaneEnvironment"));
  // The environment alone cannot switch the mode on: the build must name itself dev or test, and a
  // build without the entry is refused.
  if (!build || (*build != QLatin1String("dev") && *build != QLatin1String("test"))) return false;
  return isLoopbackServiceURL(environment.value(QStringLiteral("VORL_API")));
}

std::optional<QString> UpdateController::updateTestResultURL() { return updateTestResultURL(updateTestEnvironment()); }

std::optional<QString> UpdateController::updateTestResultURL(const EnvironmentSnapshot& environment) {
  return e2eFileURL(QStringLiteral("VORL_UPDATE_E2E_RESULT"), environment);
}

void UpdateController::writeUpdateTestResult(const QString& status, const std::optional<Updater::UpdateInfo>& info,
                                             const std::optional<QString>& error) {
  writeUpdateTestResult(status, info, error, updateTestEnvironment());
}

void UpdateController::writeUpdateTestResult(const QString& status, const std::optional<Updater::UpdateInfo>& info,
                                             const std::optional<QString>& error,
                                             const EnvironmentSnapshot& environment) {
  // Tested here, so callers can report outcomes without knowing whether the mode is on.
  if (!isEndToEndUpdateMode(environment)) return;
  const std::optional<QString> path = updateTestResultURL(environment);
  if (!path) return;

  QByteArray data;
  try {
    // The text is built completely in memory first, so a failure here leaves an earlier result
    // file untouched. With no offer and no error, "status" is the single key.
    nlohmann::json result{{"status", status.toStdString()}};
    if (info) {
      result["version"] = info->version.toStdString();
      result["build"] = info->build;
      result["mandatory"] = info->mandatory;
      result["sha256"] = info->sha256.toStdString();
      result["sizeBytes"] = info->sizeBytes;
    }
    if (error) result["error"] = error->toStdString();
    data = QByteArray::fromStdString(result.dump(2) + "\n");  // keys sorted
  } catch (const std::exception& e) {
    reportUnwritable(QString::fromUtf8(e.what()));
    return;
  }
  const QString folder = QFileInfo(*path).absolutePath();
  if (!QDir().mkpath(folder)) {
    reportUnwritable(folder + QStringLiteral(": 无法创建文件夹"));
    return;
  }
  try {
    // Replaced as a whole, so a reader polling the path does not meet half a file. Each outcome
    // overwrites the last: "available" gives way to "failed" if the download then fails.
    writeFileAtomically(*path, data, kStoreTemporaryPrefix);
  } catch (const FileWriteError& e) {
    reportUnwritable(e.message());
  }
}

}  // namespace vorlane
