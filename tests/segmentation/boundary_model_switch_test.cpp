// The process-wide boundary models, one process per environment: the shared engine
// is made once per process, and the score file is read once. The speech segmenter
// asks the same models.

#include "segmentation/boundary_model/learned_boundary_model.h"

#include "support/boundary_model_fixtures.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane::test {
namespace {

// Asks a probe process about the boundary models under chosen environment variables and checks the
// JSON it answers. SetUp writes three model folders, env turns a folder and a switch value into
// variables, and ask runs a batch of questions in that environment and returns the answers in
// order. Expected values come from tinyModelProbability and logOdds, or from linearScore plus this
// constant when the model is off. The switch, the engine and the score file hold for a whole
// process, so a case that needs another setting needs another ask, not another question in the
// same batch.
constexpr double kLinearOffset = -5.293304824724491;

// Puts a probability on a scale where 0 means it equals the threshold t, positive favours a break
// and negative speaks against one. For t = 0.715 the second term is about 0.92, so sigmoid(1)
// gives 1 - 0.92 = 0.08. Both arguments must lie strictly between 0 and 1, since either end makes
// a logarithm infinite.
double logOdds(double p, double t) { return std::log(p / (1 - p)) - std::log(t / (1 - t)); }

// GoogleTest builds the fixture anew for each test, so a score file or load record left in the
// work folder cannot reach the next test.
class BoundaryModelSwitchTest : public ::testing::Test {
 protected:
  // A failed ASSERT ends SetUp, and GoogleTest then skips the test body, so a missing runtime is
  // reported as itself and not as a series of wrong answers. The plain and production folders hold
  // the same model file and differ in the manifest, which lets the switch test trace a different
  // answer to the manifest or the variable.
  void SetUp() override {
    ASSERT_TRUE(missingOnnxRuntime().isEmpty()) << missingOnnxRuntime().toStdString();
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(plain.write(QStringLiteral("boundary_plain.onnx")));
    ASSERT_TRUE(production.write(QStringLiteral("boundary_plain.onnx"), tinyVocabulary(),
                                 QByteArray(R"({"production_enabled": true})")));
    // The two manifest numbers equal BoundaryFeatureProtocol::dimension and
    // BoundaryFeatureProtocol::version, so a change to the protocol has to be carried over here.
    ASSERT_TRUE(featured.write(QStringLiteral("boundary_features.onnx"), tinyVocabulary(),
                               QByteArray(R"({"feature_dimension": 8, "feature_protocol_version": 1})")));
  }

  // The environment of one case: the installed runtime unless told otherwise.
  QMap<QString, QString> env(const QString& modelPath, std::optional<QString> enable) {
    QMap<QString, QString> e{{QStringLiteral("VORL_ONNX_RUNTIME_PATH"), onnxRuntimeLibrary()}};
    if (!modelPath.isEmpty()) e.insert(QStringLiteral("VORL_BOUNDARY_MODEL_PATH"), modelPath);
    // The optional keeps a variable that is left out apart from one that is set: nullopt inserts
    // nothing and leaves the decision to the manifest, while an engaged value is passed on
    // whatever it holds.
    if (enable) e.insert(QStringLiteral("VORL_ENABLE_BOUNDARY_MODEL"), *enable);
    return e;
  }

  QJsonArray ask(const QByteArray& requests, const QMap<QString, QString>& environment,
                 const QString& workingDirectory = QString()) {
    QString error;
    const QJsonArray answers =
        runBoundaryModelProbe(requests, environment, workingDirectory.isEmpty() ? work.path() : workingDirectory, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return answers;
  }

  // Truncating lets a loop reuse one name with new content. The file is closed, and so flushed,
  // when f goes out of scope on return, before a probe can be started on the path.
  QString writeFile(const QString& name, const QByteArray& content) {
    const QString path = QDir(work.path()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    return path;
  }

  QTemporaryDir work;
  BoundaryModelFolder plain, production, featured;
};

// 你 (id 5) scores sigmoid(0.5) ≈ 0.62 and 们 (id 8) sigmoid(2) ≈ 0.88 against 0.715.
const QByteArray kSwitchQuestions = R"([{"op": "enabled"},
  {"op": "confirms", "text": "你们", "offset": 2},
  {"op": "diagnostics", "text": "你们"},
  {"op": "engine"}])";

// Puts the same four questions to seven environments. A variable that is set beats the manifest in
// both directions, and of the values tried "1" alone switches the model on: "true" and "yes" leave
// it off even over production_enabled. With the variable unset the manifest decides, and no
// manifest means off.
TEST_F(BoundaryModelSwitchTest, TheVariableOverridesTheManifest) {
  struct Case {
    const char* name;
    QString folder;
    std::optional<QString> enable;
    bool enabled;
  };
  const std::vector<Case> cases{
      {"0 over a production manifest", production.path(), QStringLiteral("0"), false},
      {"1 without a manifest", plain.path(), QStringLiteral("1"), true},
      {"true", production.path(), QStringLiteral("true"), false},
      {"yes", production.path(), QStringLiteral("yes"), false},
      {"empty", production.path(), QString(), false},
      {"unset, production manifest", production.path(), std::nullopt, true},
      {"unset, no manifest", plain.path(), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonArray a = ask(kSwitchQuestions, env(c.folder, c.enable));
    ASSERT_EQ(a.size(), 4);
    EXPECT_EQ(a[0].toBool(), c.enabled);
    // The answer reads inverted: true accepts the place as no boundary. At offset 2 the 0.88 of 们
    // is above 0.715, so an enabled model answers false.
    EXPECT_EQ(a[1].toBool(), !c.enabled) << "only an enabled model sees the break after 们";
    EXPECT_EQ(a[2].isArray(), c.enabled);
    if (c.enabled) {
      const QJsonArray p = a[2].toArray();
      // Two characters give three entries because the array is indexed by offset: entry i is the
      // break after i characters, and entry 0, before any text, is 0.
      ASSERT_EQ(p.size(), 3);
      EXPECT_EQ(p[0].toDouble(), 0.0);
      EXPECT_DOUBLE_EQ(p[1].toDouble(), tinyModelProbability(5));
      EXPECT_DOUBLE_EQ(p[2].toDouble(), tinyModelProbability(8));
    }
    // Holds for the disabled cases too: whether the engine exists depends on the runtime and the
    // model files, not on the switch.
    EXPECT_TRUE(a[3].toObject()[QStringLiteral("exists")].toBool());
  }
}

// The offsets walk across 你们 and past both its ends; its entries run from 0 to 2. A low score, the
// 0 at offset 0 and an offset outside the array each leave the answer at true, so a caller cannot
// tell "no break here" from "no idea" by this call.
TEST_F(BoundaryModelSwitchTest, ConfirmsNonBoundaryAnswersTrueWheneverTheModelCannotDecide) {
  const QJsonArray a = ask(R"([{"op": "confirms", "text": "你们", "offset": 1},
    {"op": "confirms", "text": "你们", "offset": 2},
    {"op": "confirms", "text": "你们", "offset": 0},
    {"op": "confirms", "text": "你们", "offset": -1},
    {"op": "confirms", "text": "你们", "offset": 3},
    {"op": "confirms", "text": "你们你们", "offset": 2},
    {"op": "engine"}])",
                           env(plain.path(), QStringLiteral("1")));
  ASSERT_EQ(a.size(), 7);
  EXPECT_TRUE(a[0].toBool()) << "0.62 is below the threshold";
  EXPECT_FALSE(a[1].toBool());
  EXPECT_TRUE(a[2].toBool());
  EXPECT_TRUE(a[3].toBool()) << "offset -1";
  EXPECT_TRUE(a[4].toBool()) << "offset n + 1";
  EXPECT_FALSE(a[5].toBool());
  // 你们 is asked about five times and 你们你们 once, so a count of 2 shows that results are kept per
  // text and repeated questions cause no further run.
  EXPECT_EQ(a[6].toObject()[QStringLiteral("runs")].toInt(), 2) << "one run per distinct text";

  // A model that takes features gets zero rows.
  const QJsonArray f = ask(kSwitchQuestions, env(featured.path(), QStringLiteral("1")));
  ASSERT_EQ(f.size(), 4);
  // The question carries no feature rows and is answered all the same. A cut question without rows
  // gets a neutral 0 from this model instead, as CutScoreFromTheModel checks.
  EXPECT_FALSE(f[1].toBool());
  EXPECT_TRUE(f[2].isArray());

  // Switched on without model files: no engine, nothing vetoed, nothing to show.
  const QJsonArray none = ask(kSwitchQuestions, env(QDir(work.path()).filePath(QStringLiteral("absent")), QStringLiteral("1")));
  ASSERT_EQ(none.size(), 4);
  // The enabled answer reports the switch alone and stays true with no engine behind it; the
  // exists answer below is what tells the two states apart.
  EXPECT_TRUE(none[0].toBool());
  EXPECT_TRUE(none[1].toBool());
  EXPECT_TRUE(none[2].isNull());
  EXPECT_FALSE(none[3].toObject()[QStringLiteral("exists")].toBool());
}

// Runs in two halves whose order matters. First the library path is unset while a library waits at
// a relative path under the probe's working folder, and no load may be recorded. Then the same
// library is named by the variable and must leave its record, which proves that the first half
// could have failed. The record file stays once written, so the second half has to come last.
TEST_F(BoundaryModelSwitchTest, ARuntimePlantedInTheWorkingFolderIsNeverLoaded) {
  const QString lib = QDir(work.path()).filePath(QStringLiteral("runtime/sensevoice/lib"));
  ASSERT_TRUE(QDir().mkpath(lib));
  const QString planted = QDir(lib).filePath(QStringLiteral("libonnxruntime.so.1.17.3"));
  ASSERT_TRUE(QFile::copy(runtimeThatRecordsLoading(), planted));
  const QString record = QDir(work.path()).filePath(QStringLiteral("loads.txt"));

  QMap<QString, QString> e = env(plain.path(), QStringLiteral("1"));
  // env fills in the installed runtime. Left in place, it would name a library to use, and the
  // planted copy would not be put to the test.
  e.remove(QStringLiteral("VORL_ONNX_RUNTIME_PATH"));
  e.insert(QStringLiteral("VORLANE_TEST_LOAD_RECORD"), record);
  const QJsonArray a = ask(kSwitchQuestions, e, work.path());
  ASSERT_EQ(a.size(), 4);
  EXPECT_FALSE(a[3].toObject()[QStringLiteral("exists")].toBool());
  EXPECT_FALSE(QFile::exists(record)) << "the planted library was loaded";

  // The fixture does record a load when it is named explicitly.
  e.insert(QStringLiteral("VORL_ONNX_RUNTIME_PATH"), planted);
  // The answers are dropped because the record file is what counts here, but ask still fails the
  // test if the probe reports an error.
  ask(kSwitchQuestions, e, work.path());
  EXPECT_TRUE(QFile::exists(record));
}

// The middle expectation calls linearScore in this process, so it checks that the offset is added
// to it, not the weights inside it. The other two questions cut at the end of the 7-character text
// and at the line's own start, where one side of the cut is empty and the offset is the whole
// score.
TEST_F(BoundaryModelSwitchTest, CutScoreWithTheModelOffIsTheLinearScore) {
  const QString text = QStringLiteral("你好，我们走吧");
  const QJsonArray a = ask(R"([{"op": "cut", "text": "你好，我们走吧", "cut": 7, "lineStart": 0},
    {"op": "cut", "text": "你好，我们走吧", "cut": 3, "lineStart": 0},
    {"op": "cut", "text": "你好，我们走吧", "cut": 3, "lineStart": 3}])",
                           env(plain.path(), QStringLiteral("0")));
  ASSERT_EQ(a.size(), 3);
  EXPECT_DOUBLE_EQ(a[0].toDouble(), kLinearOffset);
  EXPECT_DOUBLE_EQ(a[1].toDouble(), LearnedBoundaryModel::linearScore(text, 3, 0) + kLinearOffset);
  EXPECT_DOUBLE_EQ(a[2].toDouble(), kLinearOffset);
}

TEST_F(BoundaryModelSwitchTest, CutScoreFromTheModel) {
  // The threshold that the model's probabilities are weighed against; the expected scores below
  // hold for this value.
  const double t = 0.715;
  // Plain model: 好 (id 6) at offset 2 scores sigmoid(1).
  const QJsonArray a = ask(R"([{"op": "cut", "text": "你好", "cut": 2, "lineStart": 0},
    {"op": "cut", "text": "你好", "cut": 3, "lineStart": 0},
    {"op": "cut", "text": "你好", "cut": 0, "lineStart": 0}])",
                           env(plain.path(), QStringLiteral("1")));
  ASSERT_EQ(a.size(), 3);
  EXPECT_NEAR(a[0].toDouble(), logOdds(tinyModelProbability(6), t), 1e-12);
  EXPECT_EQ(a[1].toDouble(), 0.0) << "beyond the probabilities: neutral while switched on";
  // About -6.91 - 0.92 = -7.83. Without the clamp the 0 in entry 0 would give minus infinity.
  EXPECT_NEAR(a[2].toDouble(), logOdds(0.001, t), 1e-12) << "entry 0 is 0, clamped to 0.001";

  // The feature model is asked with the rows; without rows it cannot answer.
  const QJsonArray f = ask(R"([{"op": "cut", "text": "你好", "cut": 2, "lineStart": 0, "zeroFeatures": true},
    {"op": "cut", "text": "你好", "cut": 2, "lineStart": 0}])",
                           env(featured.path(), QStringLiteral("1")));
  ASSERT_EQ(f.size(), 2);
  EXPECT_NEAR(f[0].toDouble(), logOdds(tinyModelProbability(6), t), 1e-12);
  EXPECT_EQ(f[1].toDouble(), 0.0);

  // Switched on without model files, every score is neutral.
  const QJsonArray none = ask(R"([{"op": "cut", "text": "你好，我们走吧", "cut": 3, "lineStart": 0},
    {"op": "cut", "text": "你好，我们走吧", "cut": 7, "lineStart": 0}])",
                              env(QDir(work.path()).filePath(QStringLiteral("absent")), QStringLiteral("1")));
  ASSERT_EQ(none.size(), 2);
  EXPECT_EQ(none[0].toDouble(), 0.0);
  // With the switch off, this cut scores kLinearOffset. The 0 shows that the linear score does not
  // stand in for a missing engine while the switch is on.
  EXPECT_EQ(none[1].toDouble(), 0.0);
}

// The model is switched on as well, so each answer shows which source gave it. The file maps a
// text to an array indexed by cut: [0, 1.0] covers cuts 0 and 1 of 你好, and cut 2 falls through to
// the model.
TEST_F(BoundaryModelSwitchTest, TheScoreFileComesFirst) {
  const QString scores = writeFile(QStringLiteral("scores.json"),
                                   R"({"threshold": 0.715, "scores": {"你好": [0, 1.0], "我们": [0, 0.715, 0.5]}})");
  QMap<QString, QString> e = env(plain.path(), QStringLiteral("1"));
  e.insert(QStringLiteral("VORL_BOUNDARY_SCORE_CACHE"), scores);
  const QJsonArray a = ask(R"([{"op": "cut", "text": "你好", "cut": 1, "lineStart": 0},
    {"op": "cut", "text": "我们", "cut": 1, "lineStart": 0},
    {"op": "cut", "text": "你好", "cut": 2, "lineStart": 0},
    {"op": "cut", "text": "你好", "cut": -1, "lineStart": 0}])",
                           e);
  ASSERT_EQ(a.size(), 4);
  // log(0.999 / 0.001) is 6.907, and taking off 0.920 for the threshold leaves 5.987. The model
  // would give 0.5 - 0.92 = -0.42 for this cut, so the file wins even where the model has an
  // answer.
  EXPECT_NEAR(a[0].toDouble(), 5.98696, 1e-5) << "1.0 against 0.715, clamped to 0.999";
  EXPECT_NEAR(a[1].toDouble(), 0.0, 1e-12) << "probability equal to the threshold";
  EXPECT_NEAR(a[2].toDouble(), logOdds(tinyModelProbability(6), 0.715), 1e-12) << "beyond the array: the model";
  EXPECT_EQ(a[3].toDouble(), 0.0) << "negative cut: not in the file, not in the model";

  // A file with a missing or mistyped key is ignored as if absent.
  for (const QByteArray& bad : {QByteArray(R"({"scores": {"你好": [0, 1.0]}})"),
                                QByteArray(R"({"threshold": "0.7", "scores": {"你好": [0, 1.0]}})"),
                                QByteArray(R"({"threshold": 0.7, "scores": {"你好": [0, "high"]}})"),
                                QByteArray(R"({"threshold": 0.7, "scores": [0, 1.0]})"), QByteArray("not json")}) {
    SCOPED_TRACE(bad.toStdString());
    // With the switch off, the linear score is what remains once the file is ignored. A file
    // accepted with its 1.0 would score near 6 instead.
    QMap<QString, QString> off = env(plain.path(), QStringLiteral("0"));
    off.insert(QStringLiteral("VORL_BOUNDARY_SCORE_CACHE"), writeFile(QStringLiteral("bad.json"), bad));
    const QJsonArray b = ask(R"([{"op": "cut", "text": "你好", "cut": 1, "lineStart": 0}])", off);
    ASSERT_EQ(b.size(), 1);
    EXPECT_DOUBLE_EQ(b[0].toDouble(), LearnedBoundaryModel::linearScore(QStringLiteral("你好"), 1, 0) + kLinearOffset);
  }
}

TEST_F(BoundaryModelSwitchTest, TheSegmenterAsksTheProcessModels) {
  // 你 (id 5) and 们 (id 8): the segmenter's model answers as the transformer and
  // learned models do, switched on or off.
  const QByteArray question = R"([{"op": "segmenterModel", "text": "你们", "offset": 2, "cut": 2, "lineStart": 0}])";
  const double t = 0.715;
  struct Case {
    const char* name;
    QString folder;
    std::optional<QString> enable;
    bool enabled;
    // Differs from enabled in one row, where the switch is on but no model files stand behind it.
    bool answers;
  };
  const std::vector<Case> cases{
      {"switched on", plain.path(), QStringLiteral("1"), true, true},
      {"production manifest", production.path(), std::nullopt, true, true},
      {"switched off", plain.path(), QStringLiteral("0"), false, false},
      {"on without model files", QDir(work.path()).filePath(QStringLiteral("absent")), QStringLiteral("1"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonArray a = ask(question, env(c.folder, c.enable));
    ASSERT_EQ(a.size(), 1);
    const QJsonObject o = a[0].toObject();
    EXPECT_EQ(o[QStringLiteral("enabled")].toBool(), c.enabled);
    EXPECT_EQ(o[QStringLiteral("confirms")].toBool(), !c.answers) << "only an answering model sees the break after 们";
    if (c.answers) {
      const QJsonArray p = o[QStringLiteral("probabilities")].toArray();
      ASSERT_EQ(p.size(), 3);
      EXPECT_DOUBLE_EQ(p[1].toDouble(), tinyModelProbability(5));
      EXPECT_DOUBLE_EQ(p[2].toDouble(), tinyModelProbability(8));
      EXPECT_DOUBLE_EQ(o[QStringLiteral("threshold")].toDouble(), t);
      // For 们 this is 2 - 0.92 = 1.08: positive, so the score and the veto agree on a break.
      EXPECT_NEAR(o[QStringLiteral("cut")].toDouble(), logOdds(tinyModelProbability(8), t), 1e-12);
    } else {
      EXPECT_TRUE(o[QStringLiteral("probabilities")].isNull());
      // The two ways of having no probabilities score differently: switched on without an engine
      // is neutral, switched off falls back to the linear score.
      const double expected = c.enabled ? 0.0 : LearnedBoundaryModel::linearScore(QStringLiteral("你们"), 2, 0) + kLinearOffset;
      EXPECT_DOUBLE_EQ(o[QStringLiteral("cut")].toDouble(), expected);
    }
  }

  // A model that takes features is given the segmenter's rows.
  const QJsonArray f = ask(question, env(featured.path(), QStringLiteral("1")));
  ASSERT_EQ(f.size(), 1);
  EXPECT_EQ(f[0].toObject()[QStringLiteral("probabilities")].toArray().size(), 3);
}

// Sends one word of 37 characters over 12 seconds through the segmenter twice with nothing but the
// switch changed, so a different split can be put down to the model.
TEST_F(BoundaryModelSwitchTest, TheNoScriptCutFollowsTheInstalledModel) {
  // 37 characters no word list knows, with 们 after the 18th: by the rules alone the
  // first line ends at the target (16); the model sees a break only after 们. The
  // rest fits the hard maximum (22) either way.
  const QString text = QString(18, QChar(0x9F98)) + QStringLiteral("们") + QString(18, QChar(0x9F98));
  // The probe is a process of its own, so the path of the word list travels with the question.
  const QByteArray question =
      QJsonDocument(QJsonArray{QJsonObject{
                        {QStringLiteral("op"), QStringLiteral("segment")},
                        {QStringLiteral("dictionary"), sourceDir() + QStringLiteral("/segmentation/cut_predicates_words.txt")},
                        {QStringLiteral("words"), QJsonArray{QJsonArray{text, 0, 12}}}}})
          .toJson(QJsonDocument::Compact);
  const QJsonArray off = ask(question, env(plain.path(), QStringLiteral("0")));
  const QJsonArray on = ask(question, env(plain.path(), QStringLiteral("1")));
  ASSERT_EQ(off.size(), 1);
  ASSERT_EQ(on.size(), 1);
  // Cutting at 16 leaves 21 characters and cutting at 19 leaves 18. Both fit within 22, so neither
  // remainder is cut again and two lines come back each time.
  EXPECT_EQ(off[0].toArray(), (QJsonArray{text.left(16), text.mid(16)}));
  EXPECT_EQ(on[0].toArray(), (QJsonArray{text.left(19), text.mid(19)}));
}

}  // namespace
}  // namespace vorlane::test
