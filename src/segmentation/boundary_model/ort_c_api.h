/*
 * Lets code call ONNX Runtime through plain function pointers. A caller looks up OrtGetApiBase in
 * the opened library, asks the returned OrtApiBase for the table of kApiVersion, and makes its
 * calls through that OrtApi. Entries that can fail return a status, null on success and otherwise
 * to be released; created objects come back through out parameters and are given up through their
 * Release entry. The assertions at the end check the positions of the typed entries but not their
 * signatures, which have to be kept right by hand.
 */
#pragma once

// Our own declarations of the few ONNX Runtime C API entries the boundary session
// uses. The runtime is opened with dlopen and reached through OrtGetApiBase and the
// version-17 API table; no runtime header is used. The table is an array of function
// pointers in the order the runtime publishes it; only the slots used are typed, the
// others are placeholders that keep the used ones at their positions.

#include <cstddef>
#include <cstdint>

namespace vorlane::ort {

// Left incomplete on purpose: the program only passes pointers to these around, and separate types
// let the compiler refuse a session where an environment is expected.
struct OrtStatus;
struct OrtEnv;
struct OrtSession;
struct OrtSessionOptions;
struct OrtMemoryInfo;
struct OrtValue;
struct OrtRunOptions;
struct OrtTensorTypeAndShapeInfo;

// Tied to the layout of OrtApi below. Newer runtimes still hand out the table of an older version
// on request, so this need not follow the library's own version.
inline constexpr uint32_t kApiVersion = 17;

enum OrtLoggingLevel : int { ORT_LOGGING_LEVEL_WARNING = 2 };
enum OrtAllocatorType : int { OrtArenaAllocator = 1 };
enum OrtMemType : int { OrtMemTypeDefault = 0 };
// With int fixed as the underlying type, the enum can hold element types not listed here, so an
// unexpected output type can be received and compared with FLOAT.
enum ONNXTensorElementDataType : int {
  ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT = 1,
  ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64 = 7,
};

struct OrtApi;

struct OrtApiBase {
  const OrtApi* (*GetApi)(uint32_t version);
  const char* (*GetVersionString)();
};

using OrtGetApiBaseFn = const OrtApiBase* (*)();

// Never created by the program, only viewed through the runtime's pointer, so it may stop at the
// last slot used although the real table goes on. To use another entry, split its placeholder so
// that the slots on both sides keep their positions.
struct OrtApi {
  void* slot0_1[2];  // CreateStatus, GetErrorCode
  const char* (*GetErrorMessage)(const OrtStatus* status);                                      // 2
  OrtStatus* (*CreateEnv)(OrtLoggingLevel level, const char* logId, OrtEnv** out);              // 3
  void* slot4_6[3];
  // The path is a char string on POSIX systems; on Windows the runtime expects wide characters
  // here.
  OrtStatus* (*CreateSession)(const OrtEnv* env, const char* modelPath, const OrtSessionOptions* options,
                              OrtSession** out);                                                // 7
  void* slot8;
  OrtStatus* (*Run)(OrtSession* session, const OrtRunOptions* runOptions, const char* const* inputNames,
                    const OrtValue* const* inputs, size_t inputCount, const char* const* outputNames,
                    size_t outputCount, OrtValue** outputs);                                    // 9
  OrtStatus* (*CreateSessionOptions)(OrtSessionOptions** out);                                  // 10
  // Both ends of the range count: slots 11 to 23 are 23 - 11 + 1 = 13 pointers, which puts the
  // next entry at 24.
  void* slot11_23[13];
  OrtStatus* (*SetIntraOpNumThreads)(OrtSessionOptions* options, int threads);                  // 24
  void* slot25_48[24];
  OrtStatus* (*CreateTensorWithDataAsOrtValue)(const OrtMemoryInfo* info, void* data, size_t byteLength,
                                               const int64_t* shape, size_t shapeLength,
                                               ONNXTensorElementDataType type, OrtValue** out); // 49
  void* slot50;
  OrtStatus* (*GetTensorMutableData)(OrtValue* value, void** out);                              // 51
  void* slot52_59[8];
  OrtStatus* (*GetTensorElementType)(const OrtTensorTypeAndShapeInfo* info, ONNXTensorElementDataType* out);  // 60
  void* slot61_63[3];
  OrtStatus* (*GetTensorShapeElementCount)(const OrtTensorTypeAndShapeInfo* info, size_t* out);  // 64
  OrtStatus* (*GetTensorTypeAndShape)(const OrtValue* value, OrtTensorTypeAndShapeInfo** out);   // 65
  void* slot66_68[3];
  OrtStatus* (*CreateCpuMemoryInfo)(OrtAllocatorType type, OrtMemType memType, OrtMemoryInfo** out);  // 69
  void* slot70_91[22];
  // The Release entries return nothing, so there is no status to check after them.
  void (*ReleaseEnv)(OrtEnv*);                                   // 92
  void (*ReleaseStatus)(OrtStatus*);                             // 93
  void (*ReleaseMemoryInfo)(OrtMemoryInfo*);                     // 94
  void (*ReleaseSession)(OrtSession*);                           // 95
  void (*ReleaseValue)(OrtValue*);                               // 96
  void* slot97_98[2];                                            // ReleaseRunOptions, ReleaseTypeInfo
  void (*ReleaseTensorTypeAndShapeInfo)(OrtTensorTypeAndShapeInfo*);  // 99
  void (*ReleaseSessionOptions)(OrtSessionOptions*);             // 100
};

// Compares byte offsets at compile time: with 8-byte pointers, slot 24 must lie at offset 192. A
// placeholder of the wrong length shifts every entry after it and stops the build, where otherwise
// a call would reach the wrong function.
#define VORLANE_ORT_SLOT(member, index) \
  static_assert(offsetof(OrtApi, member) == (index) * sizeof(void*), #member " is not at slot " #index)
VORLANE_ORT_SLOT(GetErrorMessage, 2);
VORLANE_ORT_SLOT(CreateEnv, 3);
VORLANE_ORT_SLOT(CreateSession, 7);
VORLANE_ORT_SLOT(Run, 9);
VORLANE_ORT_SLOT(CreateSessionOptions, 10);
VORLANE_ORT_SLOT(SetIntraOpNumThreads, 24);
VORLANE_ORT_SLOT(CreateTensorWithDataAsOrtValue, 49);
VORLANE_ORT_SLOT(GetTensorMutableData, 51);
VORLANE_ORT_SLOT(GetTensorElementType, 60);
VORLANE_ORT_SLOT(GetTensorShapeElementCount, 64);
VORLANE_ORT_SLOT(GetTensorTypeAndShape, 65);
VORLANE_ORT_SLOT(CreateCpuMemoryInfo, 69);
VORLANE_ORT_SLOT(ReleaseEnv, 92);
VORLANE_ORT_SLOT(ReleaseStatus, 93);
VORLANE_ORT_SLOT(ReleaseMemoryInfo, 94);
VORLANE_ORT_SLOT(ReleaseSession, 95);
VORLANE_ORT_SLOT(ReleaseValue, 96);
VORLANE_ORT_SLOT(ReleaseTensorTypeAndShapeInfo, 99);
VORLANE_ORT_SLOT(ReleaseSessionOptions, 100);
#undef VORLANE_ORT_SLOT

}  // namespace vorlane::ort
