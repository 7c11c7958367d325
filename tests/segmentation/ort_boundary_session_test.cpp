/*
 * Exercises the C interface of the boundary session against small ONNX models: creating a session,
 * running it with and without features, and releasing it together with its error messages.
 * Sessions are opened through the fixture and owned by a smart pointer, while error text is copied
 * and freed by one helper, so neither outlives its test. The successful runs compare exact logits.
 * The failing calls check the result, the message and that the output buffer stays untouched, then
 * run sessions again. Teardown at process exit is checked in a child process, since a crash there
 * would come after the assertions of this one.
 */
#include "segmentation/boundary_model/ort_boundary_session.h"

#include "support/boundary_model_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlane::test {
namespace {

// Takes the message a call handed back and frees it.
std::string take(char*& error) {
  // A null pointer gives an empty string, so this may be called whether or not the call reported
  // anything. The text is copied before the free, and the pointer is reset so that the same
  // variable can go into the next call.
  std::string message = error ? error : "";
  vl_ort_free_error(error);
  error = nullptr;
  return message;
}

// unique_ptr skips its deleter when it holds null, so a failed create never reaches destroy
// through this type. That is why destroying null has a test of its own.
struct SessionDeleter {
  void operator()(vl_ort_boundary_session* s) const { vl_ort_boundary_session_destroy(s); }
};
using Session = std::unique_ptr<vl_ort_boundary_session, SessionDeleter>;

class OrtBoundarySessionTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a machine without the runtime
  // reports what is missing instead of a failure in every later call.
  void SetUp() override { ASSERT_TRUE(missingOnnxRuntime().isEmpty()) << missingOnnxRuntime().toStdString(); }

  Session open(const QString& model) {
    char* error = nullptr;
    // The temporary byte arrays live until the end of this full expression, which covers the
    // create call but nothing after it.
    Session s(vl_ort_boundary_session_create(onnxRuntimeLibrary().toUtf8().constData(),
                                             boundaryModel(model).toUtf8().constData(), &error));
    // The streamed operand is evaluated only when the expectation fails. On success the message is
    // therefore not taken, and the next line really checks that create left the pointer null.
    EXPECT_TRUE(s) << take(error);
    EXPECT_EQ(error, nullptr);
    return s;
  }

  // Tokens of one sequence: ids 3, 4, 5, ...; every third mask 0; types alternating.
  struct Tokens {
    // For n = 5 the ids are 3, 4, 5, 6, 7, the mask is 1, 1, 0, 1, 1 and the types are 0, 1, 0, 1,
    // 0. The remainder keeps ids within 3 to 99, so token 97 has id 3 again.
    std::vector<int64_t> ids, mask, types;
    explicit Tokens(size_t n) {
      for (size_t i = 0; i < n; ++i) {
        ids.push_back(static_cast<int64_t>(i % 97) + 3);
        mask.push_back(i % 3 == 2 ? 0 : 1);
        types.push_back(static_cast<int64_t>(i % 2));
      }
    }
  };
};

TEST_F(OrtBoundarySessionTest, LogitsFollowTheModelsFormula) {
  Session plain = open("boundary_plain.onnx");
  Session featured = open("boundary_features.onnx");
  ASSERT_TRUE(plain && featured);
  // The same two sessions serve all three lengths, so a session must accept a sequence length that
  // changes from one run to the next.
  for (size_t n : {1u, 7u, 512u}) {
    SCOPED_TRACE(n);
    const Tokens t(n);
    // Two floats per token. The fill value differs from the 0 expected in each even slot, so a
    // slot the run never wrote cannot pass.
    std::vector<float> logits(2 * n, 99.0f);
    // This value is not a real address and must not be read or freed. For that reason the
    // assertion below does not stream take(error), unlike the others: if the pointer were not
    // cleared, that would dereference it.
    char* error = reinterpret_cast<char*>(1);  // cleared on entry
    ASSERT_EQ(vl_ort_boundary_session_run(plain.get(), t.ids.data(), t.mask.data(), t.types.data(), n, logits.data(),
                                          logits.size(), &error),
              1);
    EXPECT_EQ(error, nullptr);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(logits[2 * i], 0.0f);
      EXPECT_EQ(logits[2 * i + 1], tinyModelLogit(t.ids[i], t.mask[i], t.types[i])) << i;
    }

    // Features of token i: slot k holds 0.25 · ((i + k) % 4), so every sum is exact.
    std::vector<float> features(n * 8);
    // Eight consecutive slots meet each remainder twice, so every row sums to 2 · (0 + 0.25 + 0.5
    // + 0.75) = 3.0. Only the order of the values changes with i.
    for (size_t i = 0; i < n; ++i)
      for (size_t k = 0; k < 8; ++k) features[i * 8 + k] = 0.25f * static_cast<float>((i + k) % 4);
    ASSERT_EQ(vl_ort_boundary_session_run_with_features(featured.get(), t.ids.data(), t.mask.data(), t.types.data(),
                                                        features.data(), n, 8, logits.data(), logits.size(), &error),
              1)
        << take(error);
    // Multiples of a quarter this small are exact in a float, so the sum does not depend on the
    // order of addition and equality needs no tolerance.
    for (size_t i = 0; i < n; ++i) {
      float sum = 0;
      for (size_t k = 0; k < 8; ++k) sum += features[i * 8 + k];
      EXPECT_EQ(logits[2 * i], 0.0f);
      EXPECT_EQ(logits[2 * i + 1], tinyModelLogit(t.ids[i], t.mask[i], t.types[i], sum)) << i;
    }
  }
}

TEST_F(OrtBoundarySessionTest, CreateFailuresReportTheirCause) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString notLibrary = dir.filePath(QStringLiteral("not-a-library.so"));
  {
    // The inner scope closes the file, so its text is written out before the loader opens it.
    QFile f(notLibrary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is text, not a shared library\n");
  }
  // The loader's own words for that file.
  dlerror();
  EXPECT_EQ(dlopen(notLibrary.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL), nullptr);
  // The call before dlopen discarded any older message. This one has to be copied at once, because
  // a later loader call may overwrite the text.
  const std::string loaderText = dlerror();

  // These strings own the characters the cases point to, so they must stay alive and unchanged
  // until the loop ends.
  const std::string runtime = onnxRuntimeLibrary().toStdString();
  const std::string model = boundaryModel(QStringLiteral("boundary_plain.onnx")).toStdString();
  const std::string missingModel = dir.filePath(QStringLiteral("missing.onnx")).toStdString();
  struct Case {
    const char* name;
    const char* runtime;
    const char* model;
    std::string message;  // empty: checked below
  };
  const std::string notLibraryPath = notLibrary.toStdString();
  const std::string withoutEntry = runtimeWithoutEntry().toStdString();
  const std::string withoutApi17 = runtimeWithoutApi17().toStdString();
  // The cases run from absent paths through a file that will not load, a library without the entry
  // point and one without the API version, to a good runtime with an absent model.
  const std::vector<Case> cases{
      {"null runtime path", nullptr, model.c_str(), "ONNX Runtime or model path is missing"},
      {"null model path", runtime.c_str(), nullptr, "ONNX Runtime or model path is missing"},
      {"not a library", notLibraryPath.c_str(), model.c_str(), loaderText},
      {"no entry point", withoutEntry.c_str(), model.c_str(), "OrtGetApiBase is absent from the bundled runtime"},
      {"no API 17", withoutApi17.c_str(), model.c_str(), "Bundled ONNX Runtime does not support API version 17"},
      {"missing model", runtime.c_str(), missingModel.c_str(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char* error = nullptr;
    EXPECT_EQ(vl_ort_boundary_session_create(c.runtime, c.model, &error), nullptr);
    ASSERT_NE(error, nullptr);
    const std::string message = take(error);
    if (c.message.empty()) {
      // The runtime's own message names the file it could not load.
      EXPECT_NE(message.find(missingModel), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, c.message);
    }
    // Without an out-pointer the result alone tells the failure.
    EXPECT_EQ(vl_ort_boundary_session_create(c.runtime, c.model, nullptr), nullptr);
  }
}

TEST_F(OrtBoundarySessionTest, RunFailuresReportTheirCauseAndLeaveTheSessionUsable) {
  Session plain = open("boundary_plain.onnx");
  Session featured = open("boundary_features.onnx");
  Session three = open("boundary_three.onnx");
  Session twice = open("boundary_double.onnx");
  ASSERT_TRUE(plain && featured && three && twice);
  const size_t n = 5;
  const Tokens t(n);
  std::vector<float> features(n * 8, 0.5f);

  // The output buffer and error pointer are parameters, so the loop can run each case twice, with
  // and without a place for the message.
  struct Case {
    const char* name;
    std::function<int(float*, char**)> run;
    std::string message;  // empty: the runtime's own, not checked word for word
  };
  // The inner lambda copies s, count and logitsCount because they are parameters that are gone
  // when the loop calls it. The tokens are held by reference and outlive the cases. The count is
  // only a claim about the buffer: with n = 5 it can say 8 while 10 floats are there.
  auto plainRun = [&](vl_ort_boundary_session* s, size_t count, size_t logitsCount) {
    return [&, s, count, logitsCount](float* logits, char** error) {
      return vl_ort_boundary_session_run(s, t.ids.data(), t.mask.data(), t.types.data(), count, logits, logitsCount,
                                         error);
    };
  };
  // The feature buffer holds 5 · 8 = 40 floats, so a claimed width of 4 covers 20 of them and
  // stays inside it.
  auto featureRun = [&](size_t d) {
    return [&, d](float* logits, char** error) {
      return vl_ort_boundary_session_run_with_features(featured.get(), t.ids.data(), t.mask.data(), t.types.data(),
                                                       features.data(), n, d, logits, 2 * n, error);
    };
  };
  const std::vector<Case> cases{
      {"n = 0", plainRun(plain.get(), 0, 0), "Invalid boundary inference buffers"},
      {"logits count 2n - 2", plainRun(plain.get(), n, 2 * n - 2), "Invalid boundary inference buffers"},
      {"null session", plainRun(nullptr, n, 2 * n), "Invalid boundary inference buffers"},
      {"null ids",
       [&](float* logits, char** error) {
         return vl_ort_boundary_session_run(plain.get(), nullptr, t.mask.data(), t.types.data(), n, logits, 2 * n,
                                            error);
       },
       "Invalid boundary inference buffers"},
      {"d = 0", featureRun(0), "Invalid feature boundary inference buffers"},
      {"null features",
       [&](float* logits, char** error) {
         return vl_ort_boundary_session_run_with_features(featured.get(), t.ids.data(), t.mask.data(),
                                                          t.types.data(), nullptr, n, 8, logits, 2 * n, error);
       },
       "Invalid feature boundary inference buffers"},
      {"[1, n, 3] output", plainRun(three.get(), n, 2 * n), "Boundary model returned an unexpected output shape"},
      {"double output", plainRun(twice.get(), n, 2 * n), "Boundary model returned logits that are not 32-bit floats"},
      {"features of the wrong width", featureRun(4), ""},
      {"feature model without features", plainRun(featured.get(), n, 2 * n), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh buffer for each case keeps a stray write in one case from affecting the next.
    std::vector<float> logits(2 * n, 42.0f);
    char* error = nullptr;
    EXPECT_EQ(c.run(logits.data(), &error), 0);
    ASSERT_NE(error, nullptr);
    const std::string message = take(error);
    if (c.message.empty()) {
      EXPECT_FALSE(message.empty());
    } else {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(logits, std::vector<float>(2 * n, 42.0f)) << "the buffer is written only on success";
    EXPECT_EQ(c.run(logits.data(), nullptr), 0);
  }

  // Every session still runs after its failures.
  std::vector<float> logits(2 * n);
  char* error = nullptr;
  EXPECT_EQ(vl_ort_boundary_session_run(plain.get(), t.ids.data(), t.mask.data(), t.types.data(), n, logits.data(),
                                        logits.size(), &error),
            1)
      << take(error);
  EXPECT_EQ(logits[1], tinyModelLogit(t.ids[0], t.mask[0], t.types[0]));
  EXPECT_EQ(vl_ort_boundary_session_run_with_features(featured.get(), t.ids.data(), t.mask.data(), t.types.data(),
                                                      features.data(), n, 8, logits.data(), logits.size(), &error),
            1)
      << take(error);
  // Eight features of 0.5 give the sum 4.0.
  EXPECT_EQ(logits[1], tinyModelLogit(t.ids[0], t.mask[0], t.types[0], 4.0f));
}

// Nothing is asserted: the test passes when both calls return.
TEST_F(OrtBoundarySessionTest, DestroyAndFreeAcceptNull) {
  vl_ort_boundary_session_destroy(nullptr);
  vl_ort_free_error(nullptr);
}

TEST_F(OrtBoundarySessionTest, ProcessThatCyclesSessionsExitsCleanly) {
  QProcess child;
  // The child's error output goes straight to the test's own, so its diagnostics appear in the
  // log.
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(sessionCyclesProgram(),
              {onnxRuntimeLibrary(), boundaryModel(QStringLiteral("boundary_plain.onnx")),
               boundaryModel(QStringLiteral("boundary_features.onnx")), QStringLiteral("25")});
  // False after two minutes, and also when the program could not be started.
  ASSERT_TRUE(child.waitForFinished(120000));
  // The exit code means something only after a normal exit, so a crash is told apart from a
  // reported failure first.
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the process crashed while tearing down";
  EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace
}  // namespace vorlane::test
