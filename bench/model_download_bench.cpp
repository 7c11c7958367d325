// Model files: the digest of a 1 GiB file, and a 256 MiB download over
// HTTPS on the loopback (the fake service holds the body in memory, so the
// download is kept smaller than the aim's 1 GiB). Argument 1: HTTPS; 0: plain HTTP,
// which shows what the encryption costs.

#include "stores/remote/model_store_client.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using vorlane::ModelStore;
using vorlane::ModelStoreClient;

// The fixed seed gives the same bytes on every run. The fill works in whole 32-bit words, so size
// must be a multiple of four or the last bytes stay uninitialised.
QByteArray randomBytes(qint64 size) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

void ensureApplication() {
  // The application object keeps references to argc and argv, so they are static and outlive this
  // call. The instance check makes later calls do nothing.
  static int argc = 1;
  static char name[] = "model_download_bench";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

void BM_Sha256OfOneGiBFile(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath("model.bin");
  {
    // The inner scope closes the file, flushing its buffer before the digest reads it.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Sixteen writes of one 64 MiB block make 1 GiB while holding only 64 MiB; the byte count
    // reported below must match.
    const QByteArray block = randomBytes(64 << 20);
    for (int i = 0; i < 16; ++i) file.write(block);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ModelStoreClient::sha256(path));
  state.SetBytesProcessed(state.iterations() * (qint64(1) << 30));
}
BENCHMARK(BM_Sha256OfOneGiBFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Download256MiBOverLoopback(benchmark::State& state) {
  ensureApplication();
  const qint64 size = qint64(256) << 20;
  const QByteArray content = randomBytes(size);
  vorlane::test::FakeService service(vorlane::test::FakeService::Options{state.range(0) == 1});
  service.script("/m/model.bin", vorlane::test::FakeService::Reply::raw(200, content, "application/octet-stream"));
  // Digest and size come from the served body itself, computed before the timed loop.
  const ModelStore::RemoteModel model{
      "ggml-small-q5_1", 1, "whisper", true, QUrl(service.baseURL() + "/m/model.bin"),
      QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()), size};
  for (auto _ : state) {
    // A fresh folder each round means no earlier download is found there; creating and removing it
    // is timed too.
    QTemporaryDir folder;
    ModelStoreClient::DownloadOptions options;
    options.locations = {folder.path(), std::nullopt};
    options.trustedCertificates = {service.certificate()};
    ModelStoreClient::download(model, {}, nullptr, options);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
// Wall-clock time counts the waits on the socket, which CPU time would leave out.
BENCHMARK(BM_Download256MiBOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(1)->Arg(0);

}  // namespace
