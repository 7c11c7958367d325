/*
 * Builds an UpdateController whose outside effects are recorded in, or answered by, one
 * FakeUpdateFunctions object. Checks and downloads only queue their callbacks, so neither finishes
 * until a test calls one, while the installer and the abandon question answer at once from fields
 * set beforehand. offered() and downloading() chain these steps to bring the controller to a given
 * stage.
 */
#include "update_controller_support.h"

namespace vorlane {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace that
// encloses UpdateController.
void PrintTo(const UpdateController::Stage& stage, std::ostream* out) {
  *out << "stage " << int(stage.which);
  if (stage.offer) *out << " build " << stage.offer->build << (stage.offer->mandatory ? " mandatory" : "");
  if (stage.is(UpdateController::Stage::Case::downloading)) *out << " at " << stage.fraction;
  if (stage.is(UpdateController::Stage::Case::failed)) {
    *out << " \"" << stage.message.toStdString() << "\"" << (stage.mandatory ? " mandatory" : "");
  }
}

namespace test {

Updater::UpdateInfo updateOffer(qint64 build, bool mandatory) {
  return {"2.1.0", build, mandatory, "0", QUrl("https://downloads.example.com/v" + QString::number(build) + ".zip"),
          "ab" + QString::number(build), 12'300'000, "notes"};
}

UpdateController::Dependencies FakeUpdateFunctions::dependencies() {
  UpdateController::Dependencies d;
  d.defaults = &defaults;
  d.serviceBaseURL = QStringLiteral("https://api.example.com");
  d.fetchUpdate = [this](const std::shared_ptr<CancellationToken>& token,
                         UpdateController::Completion<std::optional<Updater::UpdateInfo>> done) {
    // Pushed together with the callback, so the same index finds both.
    checkTokens.push_back(token);
    checks.push_back(std::move(done));
  };
  d.downloadUpdate = [this](const Updater::UpdateInfo& info, Updater::DownloadProgress progress,
                            const std::shared_ptr<CancellationToken>& token,
                            UpdateController::Completion<QString> done) {
    downloads.push_back({info, std::move(progress), token, std::move(done)});
  };
  d.installer = [this](const QString& zip, const std::function<void()>& prepare) {
    installs.push_back(zip);
    if (duringInstall) duringInstall();
    // prepare runs before any stored error is thrown, so a failing install has still gone through
    // it.
    prepare();
    if (installError) std::rethrow_exception(installError);
  };
  d.confirmAbandon = [this] {
    ++questions;
    return abandon;
  };
  d.terminateApplication = [this] { calls.push_back("terminate"); };
  d.scheduler = &scheduler;
  d.wakeSource = &wake;
  d.hasRunningWork = [this] { return busy; };
  d.requestWorkspaceSave = [this] { calls.push_back("save"); };
  d.isSystemVersionSupported = [this](const QString&) { return systemSupported; };
  d.cleanupAtLaunch = [] {};
  d.writeTestResult = [this](const QString& status, const std::optional<Updater::UpdateInfo>& info,
                             const std::optional<QString>& error) {
    // Absent parts leave no gap: status "available" with build 140 and no error gives "available
    // 140".
    results.push_back(status.toStdString() + (info ? " " + std::to_string(info->build) : std::string()) +
                      (error ? " " + error->toStdString() : std::string()));
  };
  return d;
}

UpdateController& FakeUpdateFunctions::makeController() {
  // Assigning alone would build the new controller while the old one still held the same defaults,
  // scheduler and wake source.
  controller.reset();
  controller = std::make_unique<UpdateController>(dependencies());
  return *controller;
}

void FakeUpdateFunctions::answerCheck(std::optional<Updater::UpdateInfo> offer, size_t index) {
  // With no check recorded, size() - 1 wraps round and at() throws. Answered entries stay in the
  // vector, so indexes keep counting from the first check.
  checks.at(index == SIZE_MAX ? checks.size() - 1 : index)(std::move(offer), nullptr);
}

void FakeUpdateFunctions::failCheck(const QString& detail) {
  checks.back()({}, std::make_exception_ptr(Updater::UpdaterError::downloadFailed(detail)));
}

void FakeUpdateFunctions::offered(const Updater::UpdateInfo& offer, bool automatic) {
  controller->check(automatic, false);
  answerCheck(offer);
}

void FakeUpdateFunctions::downloading(const Updater::UpdateInfo& offer) {
  offered(offer);
  controller->startDownload();
}

}  // namespace test
}  // namespace vorlane
