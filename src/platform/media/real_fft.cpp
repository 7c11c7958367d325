#include "platform/media/real_fft.h"

#include <fftw3.h>

#include <map>
#include <mutex>

namespace vorlane::media {

namespace {

// FFTW's planner is not thread-safe; executing a plan on new arrays is. Plans
// are made once per size and kept for the life of the process.
std::mutex plannerMutex;

fftwf_plan planFor(int size) {
  static std::map<int, fftwf_plan> plans;
  std::lock_guard lock(plannerMutex);
  auto found = plans.find(size);
  if (found != plans.end()) return found->second;
  float* in = fftwf_alloc_real(size_t(size));
  fftwf_complex* out = fftwf_alloc_complex(size_t(size / 2 + 1));
  fftwf_plan plan = nullptr;
  if (in && out) plan = fftwf_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE);
  fftwf_free(in);
  fftwf_free(out);
  if (plan) plans.emplace(size, plan);
  return plan;
}

}  // namespace

std::unique_ptr<RealFFT> RealFFT::create(int size) {
  if (size < 2 || size % 2 != 0) return nullptr;
  fftwf_plan plan = planFor(size);
  if (!plan) return nullptr;
  // fftwf_alloc_* gives the alignment the plan was made for.
  float* input = fftwf_alloc_real(size_t(size));
  fftwf_complex* output = fftwf_alloc_complex(size_t(size / 2 + 1));
  if (!input || !output) {
    fftwf_free(input);
    fftwf_free(output);
    return nullptr;
  }
  return std::unique_ptr<RealFFT>(new RealFFT(size, plan, input, output));
}

RealFFT::RealFFT(int size, void* plan, float* input, void* output)
    : size_(size), plan_(plan), input_(input), output_(output) {}

RealFFT::~RealFFT() {
  fftwf_free(input_);
  fftwf_free(output_);
}

void RealFFT::forward() {
  fftwf_execute_dft_r2c(static_cast<fftwf_plan>(plan_), input_, static_cast<fftwf_complex*>(output_));
}

}  // namespace vorlane::media
