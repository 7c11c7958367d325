#include "core/spectral_flatness.h"

#include "core/audio_extractor.h"
#include "support/media_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace vorlane {
namespace {

constexpr int rate = 16000;

std::vector<float> sine(size_t count, double amplitude, double hz = 1000) {
  std::vector<float> s(count);
  for (size_t i = 0; i < count; ++i) s[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return s;
}

// Uniform white noise with the same RMS as a sine of `amplitude`.
std::vector<float> noise(size_t count, double amplitude, unsigned seed = 1) {
  std::mt19937 random(seed);
  const double limit = amplitude / std::sqrt(2.0) * std::sqrt(3.0);
  std::uniform_real_distribution<double> uniform(-limit, limit);
  std::vector<float> s(count);
  for (float& v : s) v = float(uniform(random));
  return s;
}

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

double amplitudeForDb(double db) { return std::sqrt(2.0) * std::pow(10.0, db / 20); }  // sine RMS in dB

TEST(SpectralFlatnessSamples, ReadsSignedLittleEndianSamplesAfterTheHeader) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray header(44, 'h');
  struct Case {
    QByteArray body;
    std::optional<std::vector<float>> samples;
  };
  const Case cases[] = {
      {QByteArray(), std::nullopt},
      {QByteArray("\x00\x80", 2), std::vector<float>{-1.0f}},
      {QByteArray("\xff\x7f", 2), std::vector<float>{32767.0f / 32768}},
      {QByteArray("\x01\x00\xff\xff\x07", 5), std::vector<float>{1.0f / 32768, -1.0f / 32768}},  // odd byte ignored
      {QByteArray("\x05", 1), std::vector<float>{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toHex().toStdString());
    const QString wav = dir.filePath("s.wav");
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(header + c.body);
    file.close();
    EXPECT_EQ(SpectralFlatness::samples(wav), c.samples);
  }
  EXPECT_FALSE(SpectralFlatness::samples(dir.filePath("missing.wav")));
  EXPECT_FALSE(SpectralFlatness::samples(dir.path()));
}

TEST(SpectralFlatnessMedian, SpansTooShortOrUndefinedGiveNothing) {
  const auto samples = noise(4000, 0.3);
  const double nan = std::nan("");
  struct Case {
    double start, end;
    int sampleRate;
    bool value;
  };
  const Case cases[] = {
      {0, 511.0 / rate, rate, false},
      {0, 512.0 / rate, rate, true},
      {-5, 512.0 / rate, rate, true},      // a negative start counts from the first sample
      {0.1, 0.1 + 511.0 / rate, rate, false},
      {3500.0 / rate, 99, rate, false},    // cut at the last sample: 500 left
      {3000.0 / rate, 99, rate, true},
      {0.2, 0.1, rate, false},             // backwards
      {nan, 0.2, rate, true},              // a NaN start counts from 0
      {0, nan, rate, false},
      {INFINITY, INFINITY, rate, false},
      {-INFINITY, INFINITY, rate, true},
      {0, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "…" << c.end << " at " << c.sampleRate);
    EXPECT_EQ(SpectralFlatness::median(samples, c.sampleRate, c.start, c.end).has_value(), c.value);
  }
  EXPECT_FALSE(SpectralFlatness::median({}, rate, 0, 1));
}

// Flatness of one 512-sample frame by a plain DFT in double precision, with
// the DC and Nyquist terms sharing bin 0 as in a packed real spectrum.
double referenceFlatness(const float* frame) {
  constexpr int n = 512;
  double logSum = 0, sum = 0;
  for (int k = 0; k < n / 2; ++k) {
    double re = 0, im = 0, nyquist = 0;
    for (int t = 0; t < n; ++t) {
      const double x = frame[t] * 0.5 * (1 - std::cos(2 * std::numbers::pi * t / n));
      re += x * std::cos(2 * std::numbers::pi * k * t / n);
      im -= x * std::sin(2 * std::numbers::pi * k * t / n);
      if (k == 0) nyquist += (t % 2 ? -x : x);
    }
    const double m = (k == 0 ? std::hypot(re, nyquist) : std::hypot(re, im)) + 1e-9;
    logSum += std::log(m);
    sum += m;
  }
  return std::exp(logSum / (n / 2)) / (sum / (n / 2));
}

TEST(SpectralFlatnessMedian, FramesOf512WithHop256AndTheUpperMedian) {
  // 1024 samples: frames at 0 (tone), 256 (half and half) and 512 (noise),
  // all about as loud; the median is the middle one.
  const auto samples = concat(sine(512, 0.3, 1250), noise(512, 0.3));
  const double frames[] = {referenceFlatness(&samples[0]), referenceFlatness(&samples[256]),
                           referenceFlatness(&samples[512])};
  ASSERT_LT(frames[0], frames[1]);
  ASSERT_LT(frames[1], frames[2]);
  const auto three = SpectralFlatness::median(samples, rate, 0, 1024.0 / rate);
  ASSERT_TRUE(three);
  EXPECT_NEAR(*three, frames[1], 1e-4);

  // Two frames (768 samples): the upper of the two.
  const auto two = SpectralFlatness::median(samples, rate, 256.0 / rate, 1024.0 / rate);
  ASSERT_TRUE(two);
  EXPECT_NEAR(*two, frames[2], 1e-4);

  const auto one = SpectralFlatness::median(samples, rate, 0, 512.0 / rate);
  ASSERT_TRUE(one);
  EXPECT_NEAR(*one, frames[0], 1e-4);
}

TEST(SpectralFlatnessMedian, SilenceIsFlatNoiseFarAboveASteadyTone) {
  const auto silence = SpectralFlatness::median(std::vector<float>(rate, 0.0f), rate, 0, 1);
  ASSERT_TRUE(silence);
  EXPECT_NEAR(*silence, 1.0, 1e-6);

  const auto tone = SpectralFlatness::median(sine(rate, 0.3), rate, 0, 1);
  const auto hiss = SpectralFlatness::median(noise(rate, 0.3), rate, 0, 1);
  ASSERT_TRUE(tone && hiss);
  EXPECT_LT(*tone, 0.1);
  EXPECT_GT(*hiss, 0.5);
  EXPECT_LT(*hiss, 1.0);
}

TEST(SpectralFlatnessMedian, OnlyFramesWithin30DbOfTheLoudestDecide) {
  const size_t half = rate;  // 1 s each
  struct Case {
    const char* name;
    std::vector<float> samples;
    bool tonal;  // what the median must look like
  };
  const Case cases[] = {
      {"loud tone, quiet noise", concat(sine(half, amplitudeForDb(-10)), noise(half, amplitudeForDb(-45))), true},
      {"quiet tone, loud noise", concat(sine(half, amplitudeForDb(-45)), noise(half, amplitudeForDb(-10))), false},
      // 20 dB apart: all frames count, and the noise frames are the majority.
      {"tone, more noise 20 dB down",
       concat(sine(half / 2, amplitudeForDb(-10)), noise(half * 3 / 2, amplitudeForDb(-30))), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = SpectralFlatness::median(c.samples, rate, 0, 2);
    ASSERT_TRUE(value);
    if (c.tonal)
      EXPECT_LT(*value, 0.1);
    else
      EXPECT_GT(*value, 0.5);
  }
}

TEST(SpectralFlatnessMedian, MeasuresTheRequestedSpanOfAnExtractedFile) {
  // 1 s of tone then 1 s of noise, through the real extraction.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString media = dir.filePath("mixed.m4a");
  test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=700:sample_rate=48000:duration=1", "-f", "lavfi", "-i",
                   "anoisesrc=color=white:seed=3:amplitude=0.3:sample_rate=48000:duration=1", "-filter_complex",
                   "[0:a][1:a]concat=n=2:v=0:a=1", "-c:a", "aac", media});
  const QString wav = dir.filePath("mixed.wav");
  AudioExtractor::extract16kWav(media, wav);
  const auto samples = SpectralFlatness::samples(wav);
  ASSERT_TRUE(samples);
  EXPECT_NEAR(double(samples->size()), 32000, 200);
  const auto tone = SpectralFlatness::median(*samples, rate, 0.1, 0.9);
  const auto hiss = SpectralFlatness::median(*samples, rate, 1.1, 1.9);
  ASSERT_TRUE(tone && hiss);
  EXPECT_LT(*tone, 0.1);
  EXPECT_GT(*hiss, 0.5);

  // Reading only the stretch gives the whole-file read's values, also for
  // spans that reach past the file or start before it, and nothing where it does.
  for (const auto& [start, end] : std::vector<std::pair<double, double>>{
           {0.1, 0.9}, {1.1, 1.9}, {0.5, 1.5}, {-1.0, 0.4}, {1.7, 99.0}, {0.0, 0.01}, {1.9, 1.0}, {0.2, NAN},
           {NAN, 0.5}, {1.23456, 1.87654}}) {
    EXPECT_EQ(SpectralFlatness::fileMedian(wav, start, end), SpectralFlatness::median(*samples, rate, start, end))
        << start << " " << end;
  }
  EXPECT_FALSE(SpectralFlatness::fileMedian(dir.filePath("missing.wav"), 0, 1));
}

}  // namespace
}  // namespace vorlane
