/*
 * Opens ONNX Runtime from a given path, loads one model into a session and runs it on the caller's
 * token buffers, copying the logits out. Creation fills the session struct step by step, and a
 * failure at any step hands the half-built struct to the same release function that destruction
 * uses. Both run entry points lead to run(), which learns from the message set it is given whether
 * features take part. Runtime calls that return a status go through succeeded(), which turns a
 * failure into the caller's error text and frees the status.
 */
#include "segmentation/boundary_model/ort_boundary_session.h"

#include "segmentation/boundary_model/ort_c_api.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

using namespace vorlane::ort;

// Each field one pointer wide, null until created.
struct vl_ort_boundary_session {
  // The function table in `api` lives inside this library, so the handle has to stay open for as
  // long as anything is called through it.
  void* library;
  const OrtApi* api;
  OrtEnv* env;
  OrtSession* session;
  OrtMemoryInfo* memoryInfo;
};

namespace {

constexpr const char* kUnknownError = "unknown ONNX Runtime error";

// strdup allocates with malloc, which is why vl_ort_free_error() uses free. An earlier message in
// *error is overwritten without being freed, so a call may report only once; the `ok` chains keep
// to this by stopping at the first failure.
void report(char** error, const char* message) {
  if (error) *error = strdup(message);
}

// Reports and releases a failed status; true when the call succeeded.
bool succeeded(const OrtApi* api, OrtStatus* status, char** error) {
  if (!status) return true;
  // The text belongs to the status, so it is copied by report() before the status is released.
  const char* message = api->GetErrorMessage(status);
  report(error, message ? message : kUnknownError);
  api->ReleaseStatus(status);
  return false;
}

// Accepts a session at any stage of construction. Objects go in reverse order of creation, the
// session before its environment, and the library is closed last because the Release functions are
// code inside it. The struct came from calloc, hence free.
void releaseRuntimeObjects(vl_ort_boundary_session* s) {
  if (s->api) {
    if (s->memoryInfo) s->api->ReleaseMemoryInfo(s->memoryInfo);
    if (s->session) s->api->ReleaseSession(s->session);
    if (s->env) s->api->ReleaseEnv(s->env);
  }
  if (s->library) dlclose(s->library);
  std::free(s);
}

struct RunMessages {
  const char* invalidBuffers;
  const char* unexpectedShape;
  const char* notFloat;
};

constexpr RunMessages kPlainMessages{"Invalid boundary inference buffers",
                                     "Boundary model returned an unexpected output shape",
                                     "Boundary model returned logits that are not 32-bit floats"};
constexpr RunMessages kFeatureMessages{"Invalid feature boundary inference buffers",
                                       "Feature boundary model returned an unexpected output shape",
                                       "Feature boundary model returned logits that are not 32-bit floats"};

int run(vl_ort_boundary_session* s, const int64_t* ids, const int64_t* mask, const int64_t* types,
        const float* features, size_t n, size_t d, float* logits, size_t logitsCount, const RunMessages& messages,
        char** error) {
  // The mode is recognised by the address of the message set, not its content: a copy of
  // kFeatureMessages would be treated as a run without features.
  const bool withFeatures = &messages == &kFeatureMessages;
  // Counts so large that a byte length would wrap are refused with the buffers.
  const size_t maxTokens = SIZE_MAX / 8 / (withFeatures && d ? d : 1);
  // For n = 5 the caller must offer exactly 10 logits. The token limit keeps 8 * n, 4 * n * d and
  // 2 * n from wrapping; d == 0 is replaced by 1 in that division and refused here when features
  // are expected. The session is tested first, before anything is read from it.
  if (!s || !ids || !mask || !types || !logits || n == 0 || n > maxTokens || logitsCount != 2 * n ||
      (withFeatures && (!features || d == 0))) {
    report(error, messages.invalidBuffers);
    return 0;
  }
  const OrtApi* api = s->api;
  const int64_t tokenShape[2] = {1, static_cast<int64_t>(n)};
  const int64_t featureShape[3] = {1, static_cast<int64_t>(n), static_cast<int64_t>(d)};
  // All start as null so that the cleanup at the end, reached from success and failure alike,
  // releases just what was created.
  OrtValue* inputs[4] = {nullptr, nullptr, nullptr, nullptr};
  OrtValue* output = nullptr;
  OrtTensorTypeAndShapeInfo* info = nullptr;
  int result = 0;
  const int64_t* tokenBuffers[3] = {ids, mask, types};
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    // The tensor wraps the caller's buffer without copying it, so the buffer must stay valid until
    // Run has returned, and releasing the tensor does not free it. The const_cast is there because
    // the API takes a plain void*.
    ok = succeeded(api,
                   api->CreateTensorWithDataAsOrtValue(s->memoryInfo, const_cast<int64_t*>(tokenBuffers[i]),
                                                       8 * n, tokenShape, 2, ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64,
                                                       &inputs[i]),
                   error);
  }
  if (ok && withFeatures) {
    ok = succeeded(api,
                   api->CreateTensorWithDataAsOrtValue(s->memoryInfo, const_cast<float*>(features), 4 * n * d,
                                                       featureShape, 3, ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT,
                                                       &inputs[3]),
                   error);
  }
  if (ok) {
    static const char* const inputNames[4] = {"input_ids", "attention_mask", "token_type_ids", "boundary_features"};
    static const char* const outputNames[1] = {"logits"};
    // Names and inputs are matched by position; a count of 3 leaves the feature name and its null
    // tensor out. `output` goes in as null, so the runtime allocates the result and it has to be
    // released below.
    ok = succeeded(api, api->Run(s->session, nullptr, inputNames, inputs, withFeatures ? 4 : 3, outputNames, 1, &output),
                   error);
  }
  size_t count = 0;
  if (ok) ok = succeeded(api, api->GetTensorTypeAndShape(output, &info), error);
  if (ok) ok = succeeded(api, api->GetTensorShapeElementCount(info, &count), error);
  // Only the number of elements is compared, not the dimensions: for n = 5 both [1, 5, 2] and [10]
  // pass.
  if (ok && count != logitsCount) {
    report(error, messages.unexpectedShape);
    ok = false;
  }
  // A float16, int8 or double output of the right count would be read as the wrong
  // bytes (or past the tensor's end), so only 32-bit floats are copied.
  ONNXTensorElementDataType type{};
  if (ok) ok = succeeded(api, api->GetTensorElementType(info, &type), error);
  if (ok && type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) {
    report(error, messages.notFloat);
    ok = false;
  }
  void* data = nullptr;
  if (ok) ok = succeeded(api, api->GetTensorMutableData(output, &data), error);
  if (ok) {
    // The only write to the caller's logits, after every check has passed, so a failed run leaves
    // them as they were. The data belongs to `output` and must be copied before that is released.
    std::memcpy(logits, data, logitsCount * sizeof(float));
    result = 1;
  }
  if (info) api->ReleaseTensorTypeAndShapeInfo(info);
  if (output) api->ReleaseValue(output);
  for (OrtValue* value : inputs) {
    if (value) api->ReleaseValue(value);
  }
  return result;
}

}  // namespace

extern "C" {

vl_ort_boundary_session* vl_ort_boundary_session_create(const char* runtime_path, const char* model_path,
                                                        char** error) {
  // Cleared first, so after a success the caller holds null and can pass it to vl_ort_free_error()
  // without testing.
  if (error) *error = nullptr;
  if (!runtime_path || !model_path) {
    report(error, "ONNX Runtime or model path is missing");
    return nullptr;
  }
  // Zeroed memory makes every handle null, which lets releaseRuntimeObjects() be called from any
  // failure below.
  auto* s = static_cast<vl_ort_boundary_session*>(std::calloc(1, sizeof(vl_ort_boundary_session)));
  if (!s) {
    report(error, "Unable to allocate ONNX Runtime session");
    return nullptr;
  }
  // Drops any older loader error, so that a message read after dlopen belongs to this attempt.
  dlerror();
  // RTLD_NOW resolves the library's symbols here, so an unresolved one fails creation and not a
  // later call; RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  s->library = dlopen(runtime_path, RTLD_NOW | RTLD_LOCAL);
  if (!s->library) {
    const char* message = dlerror();
    report(error, message && *message ? message : kUnknownError);
    releaseRuntimeObjects(s);
    return nullptr;
  }
  auto getApiBase = reinterpret_cast<OrtGetApiBaseFn>(dlsym(s->library, "OrtGetApiBase"));
  if (!getApiBase) {
    report(error, "OrtGetApiBase is absent from the bundled runtime");
    releaseRuntimeObjects(s);
    return nullptr;
  }
  const OrtApiBase* base = getApiBase();
  // GetApi returns null when the runtime is too old for the requested version.
  s->api = base && base->GetApi ? base->GetApi(kApiVersion) : nullptr;
  if (!s->api) {
    report(error, "Bundled ONNX Runtime does not support API version 17");
    releaseRuntimeObjects(s);
    return nullptr;
  }
  const OrtApi* api = s->api;
  OrtSessionOptions* options = nullptr;
  // The && chain stops at the first failure, so each step can rely on the earlier ones:
  // CreateSession needs both the environment and the options.
  bool ok = succeeded(api, api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "vorl-boundary", &s->env), error) &&
            succeeded(api, api->CreateSessionOptions(&options), error) &&
            succeeded(api, api->SetIntraOpNumThreads(options, 2), error) &&
            succeeded(api, api->CreateSession(s->env, model_path, options, &s->session), error) &&
            succeeded(api, api->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &s->memoryInfo), error);
  // The options are needed only while the session is being created, so they are released whether
  // or not that worked.
  if (options) api->ReleaseSessionOptions(options);
  if (!ok) {
    releaseRuntimeObjects(s);
    return nullptr;
  }
  return s;
}

int vl_ort_boundary_session_run(vl_ort_boundary_session* session, const int64_t* input_ids,
                                const int64_t* attention_mask, const int64_t* token_type_ids, size_t n,
                                float* logits, size_t logits_count, char** error) {
  if (error) *error = nullptr;
  return run(session, input_ids, attention_mask, token_type_ids, nullptr, n, 0, logits, logits_count,
             kPlainMessages, error);
}

int vl_ort_boundary_session_run_with_features(vl_ort_boundary_session* session, const int64_t* input_ids,
                                              const int64_t* attention_mask, const int64_t* token_type_ids,
                                              const float* features, size_t n, size_t d, float* logits,
                                              size_t logits_count, char** error) {
  if (error) *error = nullptr;
  return run(session, input_ids, attention_mask, token_type_ids, features, n, d, logits, logits_count,
             kFeatureMessages, error);
}

// Must not overlap a run on the same session, as nothing here waits for one to finish.
void vl_ort_boundary_session_destroy(vl_ort_boundary_session* session) {
  if (session) releaseRuntimeObjects(session);
}

void vl_ort_free_error(char* error) { std::free(error); }

}  // extern "C"
