/*
 * Brings the recognition models on disk up to date in one chain of steps that alternates between
 * pool workers and completion callbacks. startSync fetches the manifest on a worker. Its callback
 * works out which models are pending and hands them to downloadNext, which starts one download and
 * is called again from that download's callback. The chain ends in finish, either directly or
 * through fail. Workers return failures as text instead of letting exceptions escape, and the
 * phase and flags change only in the controller's own methods.
 */
#include "stores/remote/model_controller.h"

#include "core/when_finished.h"
#include "service/worker_tasks.h"
#include "stores/remote/error_text.h"

#include <QFuture>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <variant>

namespace vorlane {

using RemoteModel = ModelStore::RemoteModel;

namespace {

// A worker's outcome: its value, or the user-facing text of its failure.
template <class T>
using Outcome = std::variant<T, QString>;

}  // namespace

const QString ModelController::partialFailureText = QStringLiteral("部分识别资源准备失败，可稍后重试");
const QString ModelController::notReadyText = QStringLiteral("识别功能尚未准备完成");

// requiredReady_ is set directly because nothing can be connected to the signal yet. The check
// reads options_, as the parameter has been moved from.
ModelController::ModelController(ModelStoreClient::DownloadOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  requiredReady_ = ModelStore::missingBaseModels(options_.locations).isEmpty();
}

// A running download holds its own reference to the token, so the token outlives the controller
// and the worker can still see the cancellation.
ModelController::~ModelController() { stop_->cancel(); }

int ModelController::downloadPriority(const QString& name) {
  static const QStringList order = {QStringLiteral("ggml-silero-v5.1.2"), QStringLiteral("ggml-small-q5_1"),
                                    QStringLiteral("sensevoice-small-int8"), QStringLiteral("ggml-large-v3-turbo-q5_0"),
                                    QStringLiteral("ggml-large-v3-q5_0")};
  const qsizetype rank = order.indexOf(name);
  return rank < 0 ? INT_MAX : static_cast<int>(rank);
}

QVariantMap ModelController::phaseMap() const {
  // The order must match Phase::Case, since the enum value is the index: idle is 2 and gives
  // "idle".
  static const char* const names[] = {"syncing", "failed", "idle", "ready"};
  return {{QStringLiteral("case"), QString::fromLatin1(names[static_cast<int>(phase_.phaseCase)])},
          {QStringLiteral("name"), phase_.name},
          {QStringLiteral("done"), QVariant::fromValue<qint64>(phase_.done)},
          {QStringLiteral("total"), QVariant::fromValue<qint64>(phase_.total)},
          {QStringLiteral("index"), phase_.index},
          {QStringLiteral("count"), phase_.count},
          {QStringLiteral("text"), phase_.text}};
}

void ModelController::setPhase(const Phase& phase) {
  // The comparison covers every field, so a repeated progress report with equal numbers emits
  // nothing.
  if (phase_ == phase) return;
  phase_ = phase;
  Q_EMIT phaseChanged();
}

void ModelController::setRequiredReady(bool ready) {
  if (requiredReady_ == ready) return;
  requiredReady_ = ready;
  Q_EMIT requiredReadyChanged();
}

void ModelController::refreshRequiredReady() {
  setRequiredReady(ModelStore::missingBaseModels(options_.locations).isEmpty());
}

void ModelController::finish() {
  // Cleared before the signal, so a slot on syncFinished may call startSync at once. A path that
  // skipped this would leave every later startSync refused.
  syncing_ = false;
  Q_EMIT syncFinished();
}

// While the base models are there every failure reads the same; only while
// one is missing does the message name the cause.
void ModelController::fail(const QString& description) {
  // A true flag spares the look at the disk. If only the disk says the models are there, the flag
  // is brought up to date first.
  if (requiredReady_ || ModelStore::missingBaseModels(options_.locations).isEmpty()) {
    setRequiredReady(true);
    setPhase(Phase::failed(partialFailureText));
  } else {
    setPhase(Phase::failed(description));
  }
  finish();
}

void ModelController::startSync() {
  if (syncing_) return;
  syncing_ = true;
  const auto fetching = runOnPool([]() -> Outcome<std::vector<RemoteModel>> {
    try {
      return ModelStoreClient::fetchManifest();
    } catch (const std::exception& e) {
      return userFacingText(e);
    }
  });
  // The controller may go first (at the quit): then nothing is applied.
  whenFinished(this, fetching, [this](const QFuture<Outcome<std::vector<RemoteModel>>>& done) {
    const Outcome<std::vector<RemoteModel>> outcome = done.result();
    if (const auto* failure = std::get_if<QString>(&outcome)) return fail(*failure);
    const auto& manifest = std::get<std::vector<RemoteModel>>(outcome);
    refreshRequiredReady();

    // Starts from the production models absent from disk and strikes out those the manifest
    // offers. With A and B missing and only B offered, A remains and the run fails before anything
    // is downloaded.
    QStringList unoffered = ModelStore::missingProductionModels(options_.locations);
    unoffered.removeIf([&](const QString& name) {
      return std::any_of(manifest.begin(), manifest.end(), [&](const RemoteModel& m) { return m.name == name; });
    });
    if (!unoffered.isEmpty()) return fail(ModelStore::StoreError::manifestMissingRequired(unoffered).errorDescription());

    auto list = std::make_shared<std::vector<RemoteModel>>(ModelStore::pendingDownloads(manifest, options_.locations));
    // Stability matters because all unknown names share the rank INT_MAX and would otherwise lose
    // their manifest order.
    std::stable_sort(list->begin(), list->end(), [](const RemoteModel& a, const RemoteModel& b) {
      return downloadPriority(a.name) < downloadPriority(b.name);
    });
    if (list->empty()) {
      setPhase(Phase::ready());
      refreshRequiredReady();
      return finish();
    }
    downloadNext(list, 0);
  });
}

void ModelController::downloadNext(std::shared_ptr<std::vector<RemoteModel>> list, size_t position) {
  // Past the last model the disk decides the outcome, not the fact that every download returned.
  if (position == list->size()) {
    refreshRequiredReady();
    setPhase(requiredReady_ ? Phase::ready() : Phase::failed(notReadyText));
    return finish();
  }
  const RemoteModel model = (*list)[position];
  // The published index counts from one: position 0 of three models shows as 1 of 3.
  const int index = static_cast<int>(position) + 1;
  const int count = static_cast<int>(list->size());
  setPhase(Phase::syncing(model.name, 0, model.sizeBytes, index, count));
  QPointer<ModelController> self(this);
  // The worker gets copies of the options and the token, so it reads no member of a controller
  // that may be destroyed meanwhile.
  const ModelStoreClient::DownloadOptions options = options_;
  const std::shared_ptr<CancellationToken> stop = stop_;
  const auto downloading = runOnPool([model, options, stop, self, index, count]() -> Outcome<bool> {
    try {
      ModelStoreClient::download(
          model,
          [self, name = model.name, index, count](std::int64_t done, std::int64_t total) {
            // One hop per report; none once the controller is gone.
            postToMainThread<ModelController>(self, [name, done, total, index, count](ModelController& owner) {
              owner.setPhase(Phase::syncing(name, done, total, index, count));
            });
          },
          stop, options);
      return true;
    } catch (const std::exception& e) {
      return userFacingText(e);
    }
  });
  whenFinished(this, downloading, [this, list, position](const QFuture<Outcome<bool>>& done) {
    const Outcome<bool> outcome = done.result();
    // The first failure ends the run; models further down the list wait for another startSync.
    if (const auto* failure = std::get_if<QString>(&outcome)) return fail(*failure);
    // Checked after each model, so requiredReady can turn true while less important models are
    // still to come.
    refreshRequiredReady();
    downloadNext(list, position + 1);
  });
}

}  // namespace vorlane
