#pragma once

// The update controller over fakes that a test completes by hand, on the main
// thread: checks, downloads, the installer, the running-work question, the
// clock, wakes and the test-mode results.

#include "core/cancellation_token.h"
#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "platform/wake/wake_source.h"
#include "update/update_controller.h"

#include <QTemporaryDir>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorlane {

void PrintTo(const UpdateController::Stage& stage, std::ostream* out);

namespace test {

// An offer of version 2.1.0, 12.3 MB, with release notes.
Updater::UpdateInfo updateOffer(qint64 build, bool mandatory = false);

struct FakeUpdateFunctions {
  struct Download {
    Updater::UpdateInfo info;
    Updater::DownloadProgress progress;
    std::shared_ptr<CancellationToken> token;
    UpdateController::Completion<QString> done;
  };

  // Dependencies that record into this object, which must outlive the controller.
  UpdateController::Dependencies dependencies();
  // A fresh controller over them (the last one is dropped first).
  UpdateController& makeController();

  // Completes the latest (or the given) check with an offer or none, or fails it.
  void answerCheck(std::optional<Updater::UpdateInfo> offer, size_t index = SIZE_MAX);
  void failCheck(const QString& detail);
  // An interactive (or automatic) check that finds the offer.
  void offered(const Updater::UpdateInfo& offer, bool automatic = false);
  // The offer found and its download started.
  void downloading(const Updater::UpdateInfo& offer);

  QTemporaryDir temp;
  UserDefaults defaults{temp.filePath("defaults.json")};
  ManualScheduler scheduler;
  WakeSource wake;
  std::unique_ptr<UpdateController> controller;
  std::vector<UpdateController::Completion<std::optional<Updater::UpdateInfo>>> checks;
  std::vector<std::shared_ptr<CancellationToken>> checkTokens;
  std::vector<Download> downloads;
  std::vector<QString> installs;
  std::function<void()> duringInstall;
  std::exception_ptr installError;
  // "save", "terminate", in order.
  std::vector<std::string> calls;
  std::vector<std::string> results;
  bool abandon = true;
  bool busy = false;
  bool systemSupported = true;
  int questions = 0;
};

}  // namespace test
}  // namespace vorlane
