#pragma once

#include <complex>
#include <memory>

namespace vorlane::media {

// Forward FFT of real input of one fixed size (unnormalised: bin k is
// Σ x[n]·e^(−2πikn/N)). Fill input(), call forward(), read bins 0…N/2.
// One object per thread; creating and destroying them is thread-safe.
class RealFFT {
 public:
  // Nothing when `size` is not an even number ≥ 2 or the transform cannot be prepared.
  static std::unique_ptr<RealFFT> create(int size);
  ~RealFFT();
  RealFFT(const RealFFT&) = delete;
  RealFFT& operator=(const RealFFT&) = delete;

  int size() const { return size_; }
  float* input() { return input_; }
  void forward();
  // size()/2 + 1 bins: 0 (DC) … size()/2 (Nyquist).
  const std::complex<float>* bins() const { return reinterpret_cast<const std::complex<float>*>(output_); }

 private:
  RealFFT(int size, void* plan, float* input, void* output);
  int size_;
  void* plan_;
  float* input_;
  void* output_;
};

}  // namespace vorlane::media
