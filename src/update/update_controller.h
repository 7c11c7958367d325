#pragma once

#include "core/e2e_environment.h"
#include "update/update_check_schedule.h"
#include "update/updater.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

class CancellationToken;
class NotificationCenter;
class UserDefaults;
class WakeSource;

// The self-update's coordinator: runs update checks and downloads off the main
// thread, holds the offer, decides when the update sheet shows, remembers a build
// the user skipped, installs a downloaded update, reacts to the service's forced
// upgrade, and owns the daily check schedule and the wake subscription. Lives on
// the main thread; every outcome is applied there, and only while the check or
// download it belongs to is still the current one.
class UpdateController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showSheet READ showSheet WRITE setShowSheet NOTIFY showSheetChanged)
  Q_PROPERTY(bool hasMandatoryPending READ hasMandatoryPending NOTIFY stageChanged)

 public:
  struct Stage {
    enum class Case { available, downloading, failed, idle, checking, installing, upToDate };
    Case which = Case::idle;
    std::optional<Updater::UpdateInfo> offer;  // available, downloading
    double fraction = 0;                       // downloading
    QString message;                           // failed
    bool mandatory = false;                    // failed

    static Stage available(Updater::UpdateInfo offer);
    static Stage downloading(Updater::UpdateInfo offer, double fraction);
    static Stage failed(QString message, bool mandatory);
    static Stage idle() { return of(Case::idle); }
    static Stage checking() { return of(Case::checking); }
    static Stage installing() { return of(Case::installing); }
    static Stage upToDate() { return of(Case::upToDate); }
    static Stage of(Case c) {
      Stage s;
      s.which = c;
      return s;
    }

    bool is(Case c) const { return which == c; }
    bool operator==(const Stage&) const = default;
  };

  // An asynchronous step's end, called on the main thread: a value, or the error.
  template <class T>
  using Completion = std::function<void(T value, std::exception_ptr error)>;
  // Asks the service for an offer (none: this build is current).
  using FetchUpdate =
      std::function<void(const std::shared_ptr<CancellationToken>&, Completion<std::optional<Updater::UpdateInfo>>)>;
  // Downloads and verifies the offer's archive; the progress may come on any thread.
  using DownloadUpdate = std::function<void(const Updater::UpdateInfo&, Updater::DownloadProgress,
                                            const std::shared_ptr<CancellationToken>&, Completion<QString>)>;
  // Installs the archive and ends the process; throws, or returns when replaced in tests.
  using Installer = std::function<void(const QString& zipPath, const std::function<void()>& prepareForExit)>;

  // Everything the controller reaches outside itself; each empty member takes the
  // program's default.
  struct Dependencies {
    UserDefaults* defaults = nullptr;       // UserDefaults::standard()
    std::optional<QString> serviceBaseURL;  // AccountClient::baseURL()
    FetchUpdate fetchUpdate;                // Updater::check("stable") on a worker
    DownloadUpdate downloadUpdate;          // Updater::download on a worker
    Installer installer;                    // Updater::installAndRelaunch
    std::function<bool()> confirmAbandon;   // defaultConfirmAbandon()
    std::function<void()> terminateApplication;  // defaultTerminateApplication()
    Scheduler* scheduler = nullptr;         // the schedule's clock and wait: Scheduler::main()
    WakeSource* wakeSource = nullptr;       // SystemWakeSource::shared()
    std::function<bool()> hasRunningWork;   // BusyState::shared() lists a task
    std::function<void()> requestWorkspaceSave;  // posts workspaceSaveRequested
    std::function<bool(const QString& minimum)> isSystemVersionSupported;  // Updater::isSystemVersionSupported
    // Records an outcome in the update test mode: writeUpdateTestResult().
    std::function<void(const QString& status, const std::optional<Updater::UpdateInfo>&, const std::optional<QString>&)>
        writeTestResult;
    // Run once when the controller is made, which the application does at launch:
    // Updater::cleanupPreviousBackupInBackground().
    std::function<void()> cleanupAtLaunch;
  };

  // The program's one controller, with every default.
  explicit UpdateController(QObject* parent = nullptr);
  explicit UpdateController(Dependencies dependencies, QObject* parent = nullptr);
  ~UpdateController() override;

  const Stage& stage() const { return stage_; }
  // The sheet's retry writes it.
  void setStage(Stage stage);
  bool showSheet() const { return showSheet_; }
  void setShowSheet(bool show);
  const std::optional<Updater::UpdateInfo>& pendingInfo() const { return pendingInfo_; }
  // An offered, downloading or failed update that must be installed.
  bool hasMandatoryPending() const;
  const QString& ignoredBuildKey() const { return ignoredBuildKey_; }
  UpdateCheckSchedule& schedule() { return schedule_; }

  // Starts a check unless one cannot start now; true when a new check started.
  bool check(bool automatic, bool endToEnd);
  // Installs the schedule's action and arms it, and subscribes to wakes; once.
  void startAutomaticChecks();
  // A forced-upgrade reply's object (none when it had none).
  void handleUpgradeRequired(const std::optional<nlohmann::json>& payload);
  // Passes the centre's vorlUpgradeRequired objects to handleUpgradeRequired.
  void observeUpgradeRequired(NotificationCenter& center);
  Q_INVOKABLE void startDownload();
  Q_INVOKABLE void cancelDownloadByUser();
  Q_INVOKABLE void cancelCheck();
  Q_INVOKABLE void dismissSheet();
  Q_INVOKABLE void ignoreOfferedBuild();
  Q_INVOKABLE void terminateApplication();

  // Asked before the install moves anything: throws CancellationError when work is
  // running and the user keeps it; then requests a workspace save.
  void prepareForExit();

  // True while no application shell asks (tests, command-line programs); otherwise
  // the running-work question.
  static bool defaultConfirmAbandon();
  static void defaultTerminateApplication();

  // The environment the update test mode reads, taken once on first use.
  static const EnvironmentSnapshot& updateTestEnvironment();

  // VORL_UPDATE_E2E is exactly "1", the build is a dev or test build, and
  // VORL_API is a local service address.
  static bool isEndToEndUpdateMode();
  static bool isEndToEndUpdateMode(const EnvironmentSnapshot& environment);

  // VORL_UPDATE_E2E_RESULT as an absolute, cleaned path; none when missing or empty.
  static std::optional<QString> updateTestResultURL();
  static std::optional<QString> updateTestResultURL(const EnvironmentSnapshot& environment);

  // In the test mode with a result path: replaces the result file with the status,
  // the offer's version, build, mandatory, sha256 and sizeBytes, and the error's
  // description ("error"). A failure goes to standard error only.
  static void writeUpdateTestResult(const QString& status, const std::optional<Updater::UpdateInfo>& info,
                                    const std::optional<QString>& error);
  static void writeUpdateTestResult(const QString& status, const std::optional<Updater::UpdateInfo>& info,
                                    const std::optional<QString>& error, const EnvironmentSnapshot& environment);

 Q_SIGNALS:
  void stageChanged();
  void showSheetChanged();
  void pendingInfoChanged();

 private:
  void runCheck(const QUuid& id, bool endToEnd);
  void finishCheck(const QUuid& id);
  void runDownload(const QUuid& id, const Updater::UpdateInfo& info);
  void finishDownload(const QUuid& id);
  void applyDownloadProgress(double fraction, const QUuid& id, const Updater::UpdateInfo& info);
  void installDownloaded(const QUuid& id, const Updater::UpdateInfo& info, const QString& zipPath);
  void downloadFailed(const QUuid& id, const Updater::UpdateInfo& info, std::exception_ptr error);
  void cancelDownload();
  void runDeferredCheck();
  void setPendingInfo(std::optional<Updater::UpdateInfo> info);
  qint64 ignoredBuild() const;

  Dependencies dependencies_;
  Stage stage_;
  bool showSheet_ = false;
  // A running check or download is its cancellation token; its id tells its
  // outcomes from a superseded one's.
  std::shared_ptr<CancellationToken> checkTask_;
  std::shared_ptr<CancellationToken> downloadTask_;
  std::optional<QUuid> checkID_;
  bool checkIsInteractive_ = false;
  std::optional<QUuid> downloadID_;
  std::optional<Updater::UpdateInfo> pendingInfo_;
  QString ignoredBuildKey_;
  UpdateCheckSchedule schedule_;
  QMetaObject::Connection wakeObserver_;
  QMetaObject::Connection upgradeObserver_;
};

}  // namespace vorlane
