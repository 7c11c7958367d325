/*
 * Checks the boundary model engine from its settings to its output, with tiny ONNX models whose
 * expected values come from tinyModelProbability. A test writes a folder with a model, a
 * vocabulary and an optional manifest, and the fixture sets environment variables that point to it
 * for the call of Engine::create. The tests then look at the settings the engine took over, at the
 * inputs that give no engine, and at the probabilities per character. The run counter tells a
 * cached answer or a refused text from a real model run.
 */
#include "segmentation/boundary_model/transformer_boundary_model.h"

#include "support/boundary_model_fixtures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace vorlane::test {
namespace {

using TransformerBoundaryModel::Engine;
using Env = QMap<QByteArray, std::optional<QByteArray>>;

// Ids in the tiny vocabulary.
constexpr int64_t kUnknown = 1, kZhong = 4, kNi = 5, kHao = 6, kWo = 7, kMen = 8;

class TransformerBoundaryModelTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to create an
  // engine without the runtime.
  void SetUp() override { ASSERT_TRUE(missingOnnxRuntime().isEmpty()) << missingOnnxRuntime().toStdString(); }

  // An engine over `folder` (or the path given) with the installed runtime.
  std::unique_ptr<Engine> engineFor(const QString& modelPath, std::optional<QByteArray> threshold = std::nullopt) {
    // The variables have to be in place while Engine::create runs; env lives until the return,
    // when the engine is already made. A threshold of std::nullopt stands for a variable that is
    // not set.
    ScopedEnvironment env(Env{{"VORL_BOUNDARY_MODEL_PATH", modelPath.toUtf8()},
                              {"VORL_ONNX_RUNTIME_PATH", onnxRuntimeLibrary().toUtf8()},
                              {"VORL_BOUNDARY_THRESHOLD", threshold}});
    return Engine::create();
  }

  std::unique_ptr<Engine> plainEngine() {
    // EXPECT is used because an ASSERT macro returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(plain.write(QStringLiteral("boundary_plain.onnx")));
    return engineFor(plain.path());
  }

  std::unique_ptr<Engine> featureEngine() {
    EXPECT_TRUE(featured.write(QStringLiteral("boundary_features.onnx"), tinyVocabulary(),
                               QByteArray(R"({"feature_dimension": 8, "feature_protocol_version": 1})")));
    return engineFor(featured.path());
  }

  // Members rather than locals of the helpers, so that the folder objects live as long as the test
  // that uses the engine.
  BoundaryModelFolder plain, featured;
};

TEST_F(TransformerBoundaryModelTest, ThresholdComesFromTheVariableTheManifestOrTheDefault) {
  struct Case {
    const char* name;
    std::optional<QByteArray> variable;
    std::optional<QByteArray> manifest;
    double threshold;
  };
  // A variable counts only if the whole string is a number: " 0.5", "0.5x" and "0.5 " are passed
  // over, and the manifest or else 0.715 applies. A number outside the range is not passed over
  // but moved to 0.001 or 0.999, and "nan" ends at 0.001.
  const std::vector<Case> cases{
      {"no manifest", std::nullopt, std::nullopt, 0.715},
      {"variable", "0.5", std::nullopt, 0.5},
      {"variable with a sign", "+0.25", std::nullopt, 0.25},
      {"variable in hexadecimal", "0x1p-1", std::nullopt, 0.5},
      {"leading space", " 0.5", std::nullopt, 0.715},
      {"trailing letter", "0.5x", std::nullopt, 0.715},
      {"empty variable", "", std::nullopt, 0.715},
      {"above the range", "2", std::nullopt, 0.999},
      {"below the range", "0", std::nullopt, 0.001},
      {"not a number", "nan", std::nullopt, 0.001},
      {"manifest", std::nullopt, R"({"threshold": 0.6})", 0.6},
      {"ignored variable, manifest", "0.5 ", R"({"threshold": 0.6})", 0.6},
      {"variable beats manifest", "0.4", R"({"threshold": 0.6})", 0.4},
      {"manifest above the range", std::nullopt, R"({"threshold": 7})", 0.999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per case, so that no manifest is left over from the case before.
    BoundaryModelFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("boundary_plain.onnx"), tinyVocabulary(), c.manifest));
    const std::unique_ptr<Engine> engine = engineFor(folder.path(), c.variable);
    ASSERT_TRUE(engine);
    EXPECT_DOUBLE_EQ(engine->threshold(), c.threshold);
  }
}

TEST_F(TransformerBoundaryModelTest, ManifestDecidesUseAndFeatures) {
  struct Case {
    const char* name;
    QByteArray manifest;
    bool exists;
    bool productionEnabled;
    int featureDimension;
  };
  // In these cases a positive feature dimension gives an engine only as width 8 with protocol
  // version 1. Zero and -1 need no version, and -1 is reported unchanged. A manifest that is no
  // object, is no JSON or has a value of the wrong type still gives an engine, with the default
  // settings.
  const std::vector<Case> cases{
      {"production", R"({"production_enabled": true, "extra": [1]})", true, true, 0},
      {"features of the protocol", R"({"feature_dimension": 8, "feature_protocol_version": 1})", true, false, 8},
      {"features without a version", R"({"feature_dimension": 8})", false, false, 0},
      {"features of another version", R"({"feature_dimension": 8, "feature_protocol_version": 2})", false, false, 0},
      {"features of another width", R"({"feature_dimension": 16, "feature_protocol_version": 1})", false, false, 0},
      {"no features", R"({"feature_dimension": 0})", true, false, 0},
      {"negative features", R"({"feature_dimension": -1, "production_enabled": true})", true, true, -1},
      {"mistyped key", R"({"production_enabled": "yes", "threshold": 0.6})", true, false, 0},
      {"not an object", R"([1, 2])", true, false, 0},
      {"not JSON", "{production_enabled: true", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundaryModelFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("boundary_plain.onnx"), tinyVocabulary(), c.manifest));
    const std::unique_ptr<Engine> engine = engineFor(folder.path());
    ASSERT_EQ(static_cast<bool>(engine), c.exists);
    if (!engine) continue;
    EXPECT_EQ(engine->productionEnabled(), c.productionEnabled);
    EXPECT_EQ(engine->featureDimension(), c.featureDimension);
    // The threshold of 0.6 in the same manifest is well formed, yet one mistyped key discards it
    // too, so the default applies.
    if (QByteArray(c.name) == "mistyped key") EXPECT_DOUBLE_EQ(engine->threshold(), 0.715) << "no manifest at all";
  }
}

TEST_F(TransformerBoundaryModelTest, MissingPiecesLeaveNoEngine) {
  BoundaryModelFolder noSep;
  QStringList vocabulary = tinyVocabulary();
  vocabulary.removeAll(QStringLiteral("[SEP]"));
  ASSERT_TRUE(noSep.write(QStringLiteral("boundary_plain.onnx"), vocabulary));
  EXPECT_FALSE(engineFor(noSep.path())) << "no [SEP]";

  BoundaryModelFolder noVocabulary;
  ASSERT_TRUE(noVocabulary.write(QStringLiteral("boundary_plain.onnx")));
  ASSERT_TRUE(QFile::remove(QDir(noVocabulary.path()).filePath(QStringLiteral("vocab.txt"))));
  EXPECT_FALSE(engineFor(noVocabulary.path())) << "no vocabulary";

  BoundaryModelFolder notUtf8;
  ASSERT_TRUE(notUtf8.write(QStringLiteral("boundary_plain.onnx")));
  {
    QFile f(QDir(notUtf8.path()).filePath(QStringLiteral("vocab.txt")));
    // Appending leaves the valid entries in place. The bytes 0xff and 0xfe never occur in UTF-8,
    // so this shows that one bad line is enough to refuse the whole vocabulary.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n\xff\xfe\n");
  }
  EXPECT_FALSE(engineFor(notUtf8.path())) << "a vocabulary that is not UTF-8";

  BoundaryModelFolder noModel;
  ASSERT_TRUE(noModel.write(QStringLiteral("boundary_plain.onnx")));
  ASSERT_TRUE(QFile::remove(QDir(noModel.path()).filePath(QStringLiteral("boundary.onnx"))));
  EXPECT_FALSE(engineFor(noModel.path())) << "no model file";

  // This folder is complete, so the next check fails because of the runtime alone, and the last
  // check of the test can succeed with it.
  ASSERT_TRUE(plain.write(QStringLiteral("boundary_plain.onnx")));
  {
    ScopedEnvironment env(Env{{"VORL_BOUNDARY_MODEL_PATH", plain.path().toUtf8()},
                              {"VORL_ONNX_RUNTIME_PATH", QDir(plain.path()).filePath(QStringLiteral("none.so")).toUtf8()}});
    EXPECT_FALSE(Engine::create()) << "a runtime that does not load";
  }
  {
    // Neither a model path nor a resources folder beside the test program.
    ScopedEnvironment env(Env{{"VORL_BOUNDARY_MODEL_PATH", std::nullopt},
                              {"VORL_ONNX_RUNTIME_PATH", onnxRuntimeLibrary().toUtf8()}});
    EXPECT_FALSE(Engine::create()) << "no model folder";
  }
  // The model file itself may be named; its folder holds the vocabulary.
  EXPECT_TRUE(engineFor(QDir(plain.path()).filePath(QStringLiteral("boundary.onnx"))));
}

TEST_F(TransformerBoundaryModelTest, ProbabilitiesFollowTheModel) {
  std::unique_ptr<Engine> engine = plainEngine();
  ASSERT_TRUE(engine);
  std::optional<Engine::Probabilities> p = engine->probabilities(QStringLiteral("你好我们走X"));
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->threshold, 0.715);
  // Ids of the six characters in order; X is not in the vocabulary and gets kUnknown.
  const std::vector<int64_t> ids{kNi, kHao, kWo, kMen, 9, kUnknown};
  // Six characters give seven entries, one for each offset from 0 to 6. Entry 0 is 0.0, and entry
  // i + 1 belongs to the offset after character i.
  ASSERT_EQ(p->probabilities.size(), 7u);
  EXPECT_EQ(p->probabilities[0], 0.0);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_DOUBLE_EQ(p->probabilities[i + 1], tinyModelProbability(ids[i])) << i;

  // A space takes the probability of the character before it.
  p = engine->probabilities(QStringLiteral("中 中"));
  ASSERT_TRUE(p);
  ASSERT_EQ(p->probabilities.size(), 4u);
  EXPECT_EQ(p->probabilities[0], 0.0);
  EXPECT_DOUBLE_EQ(p->probabilities[1], tinyModelProbability(kZhong));
  EXPECT_EQ(p->probabilities[2], p->probabilities[1]);
  EXPECT_DOUBLE_EQ(p->probabilities[3], tinyModelProbability(kZhong));

  // The empty text still runs on [CLS][SEP].
  const int64_t runs = engine->runCount();
  p = engine->probabilities(QString());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->probabilities, std::vector<double>{0.0});
  // One more run shows that the answer came from the model and not from a shortcut for empty
  // input.
  EXPECT_EQ(engine->runCount(), runs + 1);
}

TEST_F(TransformerBoundaryModelTest, CrlfVocabularyGivesTheSameIds) {
  BoundaryModelFolder lf, crlf;
  ASSERT_TRUE(lf.write(QStringLiteral("boundary_plain.onnx"), tinyVocabulary(), std::nullopt, false));
  ASSERT_TRUE(crlf.write(QStringLiteral("boundary_plain.onnx"), tinyVocabulary(), std::nullopt, true));
  const std::unique_ptr<Engine> a = engineFor(lf.path()), b = engineFor(crlf.path());
  ASSERT_TRUE(a && b);
  const QString text = QStringLiteral("你好，我们走了");
  const auto pa = a->probabilities(text), pb = b->probabilities(text);
  ASSERT_TRUE(pa && pb);
  EXPECT_EQ(pa->probabilities, pb->probabilities);
  // A carriage return left on the tokens would keep them from matching the characters of the text.
  // Entry 7 belongs to 了, the seventh character, and must have the probability of its own id,
  // since two equal results could also be equally wrong.
  EXPECT_DOUBLE_EQ(pb->probabilities[7], tinyModelProbability(11));
}

TEST_F(TransformerBoundaryModelTest, TextsOver510CharactersAreNotScored) {
  std::unique_ptr<Engine> engine = plainEngine();
  ASSERT_TRUE(engine);
  // With [CLS] and [SEP], 510 characters make 512 tokens. The result has one entry more than the
  // text has characters, and the last belongs to the end of the text.
  const QString longest = QString(510, QChar(u'中'));
  const std::optional<Engine::Probabilities> p = engine->probabilities(longest);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->probabilities.size(), 511u);
  EXPECT_DOUBLE_EQ(p->probabilities[510], tinyModelProbability(kZhong));
  // Whitespace takes no token.
  EXPECT_TRUE(engine->probabilities(longest + QStringLiteral("   ")));
  const int64_t runs = engine->runCount();
  EXPECT_FALSE(engine->probabilities(longest + QStringLiteral("中")));
  // The leading space takes no token, but 510 + 1 other characters remain, one too many.
  EXPECT_FALSE(engine->probabilities(QStringLiteral(" ") + longest + QStringLiteral("好")));
  EXPECT_EQ(engine->runCount(), runs) << "refused before the model runs";
}

TEST_F(TransformerBoundaryModelTest, FeatureRowsMustFitAndReachTheirTokens) {
  std::unique_ptr<Engine> engine = featureEngine();
  ASSERT_TRUE(engine);
  ASSERT_EQ(engine->featureDimension(), 8);
  const QString text = QStringLiteral("你 好");
  // One row per character, the space included. The expected values use the sum of a row: 8 × 0.25
  // = 2 for 你 and 8 × 0.5 = 4 for 好. The 9.0 values of the space would change a result if they
  // reached a token.
  std::vector<std::vector<float>> rows{std::vector<float>(8, 0.25f), std::vector<float>(8, 9.0f),
                                       std::vector<float>(8, 0.5f)};
  const std::optional<Engine::Probabilities> p = engine->probabilities(text, &rows);
  ASSERT_TRUE(p);
  // The space's row is dropped: it has no token.
  EXPECT_DOUBLE_EQ(p->probabilities[1], tinyModelProbability(kNi, 2.0f));
  EXPECT_EQ(p->probabilities[2], p->probabilities[1]);
  EXPECT_DOUBLE_EQ(p->probabilities[3], tinyModelProbability(kHao, 4.0f));

  EXPECT_FALSE(engine->probabilities(text)) << "no rows";
  // Two rows for three characters: the count must match the characters, not the two tokens they
  // make.
  std::vector<std::vector<float>> fewer(rows.begin(), rows.begin() + 2);
  EXPECT_FALSE(engine->probabilities(text, &fewer));
  std::vector<std::vector<float>> narrow = rows;
  // The shortened row is the one of the space. It is refused although a space's row is not used
  // for any token.
  narrow[1].pop_back();
  EXPECT_FALSE(engine->probabilities(text, &narrow)) << "a row of 7 floats";

  // Rows are part of the cache key; −0 and +0 are the same content.
  const int64_t runs = engine->runCount();
  std::vector<std::vector<float>> negativeZero(3, std::vector<float>(8, -0.0f)), zero(3, std::vector<float>(8, 0.0f));
  ASSERT_TRUE(engine->probabilities(text, &negativeZero));
  ASSERT_TRUE(engine->probabilities(text, &zero));
  // Two calls but one run: the +0 rows are answered from the entry of the −0 rows. A key made of
  // the raw float bytes would miss here, because the sign bits differ.
  EXPECT_EQ(engine->runCount(), runs + 1);
  ASSERT_TRUE(engine->probabilities(text, &rows));
  EXPECT_EQ(engine->runCount(), runs + 1) << "the first rows are still cached";
}

TEST_F(TransformerBoundaryModelTest, CacheKeepsTheLast256TextsFirstInFirstOut) {
  std::unique_ptr<Engine> engine = plainEngine();
  ASSERT_TRUE(engine);
  auto text = [](int i) { return QStringLiteral("你好%1").arg(i); };
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(engine->probabilities(text(i)));
  EXPECT_EQ(engine->runCount(), 256);
  // If eviction went by last use, this hit would save text(0), and text(256) would push out
  // text(1) instead. The checks on text(1) and text(0) below tell the two orders apart.
  ASSERT_TRUE(engine->probabilities(text(0)));
  EXPECT_EQ(engine->runCount(), 256) << "a hit does not refresh the first text's age";
  ASSERT_TRUE(engine->probabilities(text(256)));
  EXPECT_EQ(engine->runCount(), 257);
  ASSERT_TRUE(engine->probabilities(text(1)));
  EXPECT_EQ(engine->runCount(), 257);
  ASSERT_TRUE(engine->probabilities(text(0)));
  EXPECT_EQ(engine->runCount(), 258) << "the 257th text evicted the first";
}

TEST_F(TransformerBoundaryModelTest, ConcurrentCallersAreServedOneAtATime) {
  std::unique_ptr<Engine> engine = plainEngine();
  ASSERT_TRUE(engine);
  // The threads only count mismatches, and the sum is checked once they have all been joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value, because the loop changes it while earlier threads may still be
    // running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        // Texts shared between threads and texts of their own, so hits and runs mix.
        const QString text = (i % 2 ? QStringLiteral("你好%1") : QStringLiteral("我们%1-%2").arg(t)).arg(i % 40);
        // Odd i give 20 texts shared by the threads and even i give 20 texts per thread, so 20 + 4
        // × 20 = 100 different texts are in play. That is below the 256 the cache keeps, and from
        // i = 40 on a thread meets its texts again.
        const auto p = engine->probabilities(text);
        // The first character decides entry 1: 你 for odd i and 我 for even i. An answer handed to
        // the wrong caller would therefore show whenever the two texts are of different kinds.
        if (!p || p->probabilities[1] != tinyModelProbability(i % 2 ? kNi : kWo)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vorlane::test
