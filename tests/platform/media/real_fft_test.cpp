/*
 * Compares RealFFT with a directly summed DFT, checks which sizes it refuses and whether objects
 * on several threads give equal results. An object is created for one size, samples are written to
 * input(), forward() transforms them, and bins() then holds size / 2 + 1 complex values.
 */
#include "platform/media/real_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <numbers>
#include <random>
#include <vector>

namespace vorlane::media {
namespace {

// Sums up to bin n / 2, since real input makes the upper bins conjugates of the lower. Taking k *
// t modulo n keeps the angle within one turn: k = 3, t = 7, n = 8 uses 5/8 of a turn instead of
// 21/8.
std::vector<std::complex<double>> naiveDft(const std::vector<float>& x) {
  const size_t n = x.size();
  std::vector<std::complex<double>> bins(n / 2 + 1);
  for (size_t k = 0; k < bins.size(); ++k)
    for (size_t t = 0; t < n; ++t)
      bins[k] += double(x[t]) * std::polar(1.0, -2 * std::numbers::pi * double(k * t % n) / double(n));
  return bins;
}

std::vector<float> randomInput(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> x(n);
  for (float& v : x) v = uniform(random);
  return x;
}

TEST(RealFFT, MatchesThePlainDftIncludingDcAndNyquist) {
  for (int size : {2, 8, 512, 1000}) {
    SCOPED_TRACE(size);
    auto fft = RealFFT::create(size);
    ASSERT_TRUE(fft);
    ASSERT_EQ(fft->size(), size);
    const auto x = randomInput(size_t(size), unsigned(size));
    std::copy(x.begin(), x.end(), fft->input());
    fft->forward();
    const auto expected = naiveDft(x);
    for (size_t k = 0; k < expected.size(); ++k) {
      // Bins of random input grow with the square root of the size, and so does the tolerance:
      // about 0.023 for 512.
      EXPECT_NEAR(fft->bins()[k].real(), expected[k].real(), 1e-3 * std::sqrt(size)) << "bin " << k;
      EXPECT_NEAR(fft->bins()[k].imag(), expected[k].imag(), 1e-3 * std::sqrt(size)) << "bin " << k;
    }
    // The same object transforms again from fresh input.
    std::fill(fft->input(), fft->input() + size, 1.0f);
    fft->forward();
    // Ones add up to the size in bin 0, while alternating signs cancel at the Nyquist bin.
    EXPECT_NEAR(fft->bins()[0].real(), size, 1e-3);
    EXPECT_NEAR(std::abs(fft->bins()[size / 2]), 0, 1e-3);
  }
}

TEST(RealFFT, RefusesSizesWithoutAHalfSpectrum) {
  for (int size : {-4, 0, 1, 3, 511}) EXPECT_FALSE(RealFFT::create(size)) << size;
}

TEST(RealFFT, ObjectsOnManyThreadsAgree) {
  const auto x = randomInput(512, 42);
  auto transform = [&] {
    std::vector<std::complex<float>> result;
    for (int round = 0; round < 50; ++round) {
      auto fft = RealFFT::create(512);
      // ASSERT macros need a void function; an empty result fails the comparisons below instead.
      if (!fft) return result;
      std::copy(x.begin(), x.end(), fft->input());
      fft->forward();
      result.assign(fft->bins(), fft->bins() + 257);
    }
    return result;
  };
  const auto expected = transform();
  ASSERT_EQ(expected.size(), 257u);
  std::vector<std::future<std::vector<std::complex<float>>>> runs;
  for (int i = 0; i < 8; ++i) runs.push_back(std::async(std::launch::async, transform));
  // Exact equality is intended: the same input must give the same floats on each thread.
  for (auto& run : runs) EXPECT_EQ(run.get(), expected);
}

}  // namespace
}  // namespace vorlane::media
