// A 200 MB update archive downloaded and verified over the loopback (HTTPS and,
// with argument 0, plain HTTP to show what the encryption costs). The aim is
// under 2 s with one 1 MiB block held.

#include "update/updater.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "update_download_bench";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

void BM_Download200MBArchive(benchmark::State& state) {
  ensureApplication();
  const qint64 size = 200'000'000;
  QByteArray content(size, Qt::Uninitialized);
  QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(content.data()), size / 4);
  vorlane::test::FakeService service(vorlane::test::FakeService::Options{state.range(0) == 1});
  service.script("/vorlane-200.zip", vorlane::test::FakeService::Reply::raw(200, content, "application/zip"));
  vorlane::Updater::UpdateInfo info;
  info.build = 200;
  info.downloadURL = QUrl(service.baseURL() + "/vorlane-200.zip");
  info.sha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
  info.sizeBytes = size;
  for (auto _ : state) {
    QTemporaryDir folder;
    vorlane::Updater::DownloadOptions options;
    options.temporaryFolder = folder.path();
    options.trustedCertificates = {service.certificate()};
    benchmark::DoNotOptimize(vorlane::Updater::download(info, {}, nullptr, options));
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_Download200MBArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(1)->Arg(0);

}  // namespace
