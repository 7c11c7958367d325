// Boundary model costs: one full-length run of the tiny model through ONNX Runtime
// (512 tokens: [CLS], 510 characters, [SEP]; aim < 5 ms) and the feature rows of
// 2,000 lines of about 20 characters with their words (aim < 50 ms for all).

#include "segmentation/boundary_model/boundary_feature_protocol.h"
#include "segmentation/boundary_model/ort_boundary_session.h"
#include "support/boundary_model_fixtures.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorlane;

void BM_TinyModelRun512Tokens(benchmark::State& state) {
  char* error = nullptr;
  vl_ort_boundary_session* session =
      vl_ort_boundary_session_create(test::onnxRuntimeLibrary().toUtf8().constData(),
                                     test::boundaryModel(QStringLiteral("boundary_plain.onnx")).toUtf8().constData(),
                                     &error);
  if (!session) {
    state.SkipWithError(error ? error : "no session");
    vl_ort_free_error(error);
    return;
  }
  const size_t n = 512;
  std::vector<int64_t> ids(n), mask(n, 1), types(n, 0);
  for (size_t i = 0; i < n; ++i) ids[i] = static_cast<int64_t>(100 + i);
  std::vector<float> logits(2 * n);
  for (auto _ : state) {
    const int ok = vl_ort_boundary_session_run(session, ids.data(), mask.data(), types.data(), n, logits.data(),
                                               logits.size(), nullptr);
    benchmark::DoNotOptimize(ok);
  }
  vl_ort_boundary_session_destroy(session);
}
BENCHMARK(BM_TinyModelRun512Tokens)->Unit(benchmark::kMicrosecond);

void BM_FeatureRowsOf2000Lines(benchmark::State& state) {
  // Each line: five words of 2-4 characters with commas and a full stop, ~20 characters.
  const QStringList pieces{QStringLiteral("我们"), QStringLiteral("今天"), QStringLiteral("一起去"),
                           QStringLiteral("看看"), QStringLiteral("那边的"), QStringLiteral("新房子")};
  std::vector<std::pair<QString, std::vector<TimedWord>>> lines;
  double t = 0;
  for (int i = 0; i < 2000; ++i) {
    QString text;
    std::vector<TimedWord> words;
    for (int w = 0; w < 6; ++w) {
      const QString& piece = pieces[(i + w) % pieces.size()];
      words.emplace_back(piece, t, t + 0.3, 0.9);
      t += 0.35;
      text += piece;
      if (w == 2) text += QStringLiteral("，");
    }
    text += QStringLiteral("。");
    lines.emplace_back(text, std::move(words));
  }
  for (auto _ : state) {
    size_t rows = 0;
    for (const auto& [text, words] : lines) rows += BoundaryFeatureProtocol::rows(text, words).size();
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_FeatureRowsOf2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
