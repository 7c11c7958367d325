// Boundary model costs, with the tiny generated model and the installed runtime:
// - one full-length run through ONNX Runtime (512 tokens: [CLS], 510 characters,
//   [SEP]; aim < 5 ms);
// - the feature rows of 2,000 lines of about 20 characters with their words (aim < 50 ms);
// - probabilities of a 20-character line, cached and uncached (aim < 1 ms uncached);
// - confirmsNonBoundary at 40,000 offsets of a 40,000-character text (aim < 50 ms);
// - linearScore at every offset of 2,000 lines of about 20 characters (aim < 100 ms).

#include "platform/transform/characters.h"
#include "segmentation/boundary_model/boundary_feature_protocol.h"
#include "segmentation/boundary_model/learned_boundary_model.h"
#include "segmentation/boundary_model/transformer_boundary_model.h"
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

// The model folder and runtime for the engine benchmarks, switched on for the process.
test::BoundaryModelFolder& modelFolder() {
  static test::BoundaryModelFolder* folder = [] {
    auto* f = new test::BoundaryModelFolder;
    f->write(QStringLiteral("boundary_plain.onnx"));
    qputenv("VORL_BOUNDARY_MODEL_PATH", f->path().toUtf8());
    qputenv("VORL_ONNX_RUNTIME_PATH", test::onnxRuntimeLibrary().toUtf8());
    qputenv("VORL_ENABLE_BOUNDARY_MODEL", "1");
    return f;
  }();
  return *folder;
}

QString line20(int i) {
  const QString base = QStringLiteral("我们今天一起去看看那边的新房子然后再回来吃");
  return QString::number(i % 1000) + base.left(17);
}

void BM_ProbabilitiesOf20CharacterLine(benchmark::State& state) {
  modelFolder();
  const std::unique_ptr<TransformerBoundaryModel::Engine> engine = TransformerBoundaryModel::Engine::create();
  if (!engine) {
    state.SkipWithError("no engine");
    return;
  }
  const bool cached = state.range(0) == 1;
  int i = 0;
  for (auto _ : state) {
    // Uncached: 1,000 distinct lines cycle through a cache of 256.
    const auto p = engine->probabilities(line20(cached ? 0 : i++));
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_ProbabilitiesOf20CharacterLine)->Arg(0)->Arg(1)->ArgNames({"cached"})->Unit(benchmark::kMicrosecond);

void BM_ConfirmsNonBoundary40000Offsets(benchmark::State& state) {
  modelFolder();
  QString text;
  while (characterCount(text) < 40000) text += QStringLiteral("我们今天一起去看看，那边的新房子。");
  text = leadingCharacters(text, 40000);
  for (auto _ : state) {
    int vetoes = 0;
    for (int offset = 0; offset < 40000; ++offset) vetoes += TransformerBoundaryModel::confirmsNonBoundary(text, offset);
    benchmark::DoNotOptimize(vetoes);
  }
}
BENCHMARK(BM_ConfirmsNonBoundary40000Offsets)->Unit(benchmark::kMillisecond);

void BM_LinearScoreEveryOffsetOf2000Lines(benchmark::State& state) {
  std::vector<QString> lines;
  for (int i = 0; i < 2000; ++i) lines.push_back(line20(i) + QStringLiteral("，好了"));
  for (auto _ : state) {
    double sum = 0;
    for (const QString& line : lines) {
      const int n = characterCount(line);
      for (int cut = 1; cut < n; ++cut) sum += LearnedBoundaryModel::linearScore(line, cut, 0);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LinearScoreEveryOffsetOf2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
