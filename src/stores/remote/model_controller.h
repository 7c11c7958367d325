#pragma once

#include "core/cancellation_token.h"
#include "stores/remote/model_store_client.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

namespace vorlane {

// Runs the synchronisation of the recognition models and publishes how it
// goes: fetch the manifest, check every production model is on disk or
// offered, download what is newer in order of importance, one at a time.
// Lives on the main thread; the fetch and the downloads run on workers.
class ModelController : public QObject {
  Q_OBJECT
  // "case" ("syncing", "failed", "idle", "ready"), "name", "done", "total",
  // "index", "count", "text".
  Q_PROPERTY(QVariantMap phase READ phaseMap NOTIFY phaseChanged)
  Q_PROPERTY(bool requiredReady READ requiredReady NOTIFY requiredReadyChanged)

 public:
  struct Phase {
    enum class Case { syncing, failed, idle, ready };
    Case phaseCase = Case::idle;
    QString name;
    std::int64_t done = 0;
    std::int64_t total = 0;
    int index = 0;
    int count = 0;
    QString text;  // failed only

    static Phase syncing(QString name, std::int64_t done, std::int64_t total, int index, int count) {
      return Phase{Case::syncing, std::move(name), done, total, index, count, {}};
    }
    static Phase failed(QString text) { return Phase{Case::failed, {}, 0, 0, 0, 0, std::move(text)}; }
    static Phase ready() { return Phase{Case::ready, {}, 0, 0, 0, 0, {}}; }
    bool operator==(const Phase&) const = default;
  };

  static const QString partialFailureText;  // "部分识别资源准备失败，可稍后重试"
  static const QString notReadyText;        // "识别功能尚未准备完成"

  // Where models live and how downloads reach them; the standard folders by
  // default.
  explicit ModelController(ModelStoreClient::DownloadOptions options = {}, QObject* parent = nullptr);
  ~ModelController() override;

  const Phase& phase() const { return phase_; }
  QVariantMap phaseMap() const;
  bool requiredReady() const { return requiredReady_; }
  bool isSyncing() const { return syncing_; }

  // Starts a synchronisation unless one runs; returns at once.
  Q_INVOKABLE void startSync();

  // The order downloads go in; unknown names last, in manifest order.
  static int downloadPriority(const QString& name);

 Q_SIGNALS:
  void phaseChanged();
  void requiredReadyChanged();
  // A synchronisation ended, whatever its outcome.
  void syncFinished();

 private:
  void setPhase(const Phase& phase);
  void setRequiredReady(bool ready);
  void refreshRequiredReady();
  void fail(const QString& description);
  void downloadNext(std::shared_ptr<std::vector<ModelStore::RemoteModel>> list, size_t position);
  void finish();

  Phase phase_;
  bool requiredReady_ = false;
  bool syncing_ = false;
  ModelStoreClient::DownloadOptions options_;
  std::shared_ptr<CancellationToken> stop_ = CancellationToken::create();
};

}  // namespace vorlane
