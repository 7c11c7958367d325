#pragma once

// The program's own C interface to ONNX Runtime for the character-level boundary
// classifier: the runtime library is opened at run time from a path the caller
// chooses (never linked), one session runs one model file, and logits are copied into
// a caller-owned buffer. Every failure hands back a newly allocated English message
// through the last argument (when it is not null), released with vl_ort_free_error.
// No global state and no locks: callers serialise the runs on one session.
//
// Model contract: int64 inputs "input_ids", "attention_mask", "token_type_ids" of
// shape [1, n]; with features a float input "boundary_features" of shape [1, n, d];
// a float output "logits" of exactly 2·n elements ([1, n, 2]).

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vl_ort_boundary_session vl_ort_boundary_session;

// A new session, or null on failure (message through `error`).
vl_ort_boundary_session* vl_ort_boundary_session_create(const char* runtime_path, const char* model_path,
                                                        char** error);

// 1 on success (logits written), 0 on failure (logits untouched). logits_count must be 2·n.
int vl_ort_boundary_session_run(vl_ort_boundary_session* session, const int64_t* input_ids,
                                const int64_t* attention_mask, const int64_t* token_type_ids, size_t n,
                                float* logits, size_t logits_count, char** error);

// As above with an n × d float feature matrix, row-major by token.
int vl_ort_boundary_session_run_with_features(vl_ort_boundary_session* session, const int64_t* input_ids,
                                              const int64_t* attention_mask, const int64_t* token_type_ids,
                                              const float* features, size_t n, size_t d, float* logits,
                                              size_t logits_count, char** error);

// Null does nothing.
void vl_ort_boundary_session_destroy(vl_ort_boundary_session* session);

// Null does nothing.
void vl_ort_free_error(char* error);

#ifdef __cplusplus
}
#endif
