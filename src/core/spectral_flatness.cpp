#include "core/spectral_flatness.h"

#include "platform/media/real_fft.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace vorlane {

namespace {

constexpr int headerBytes = 44;
constexpr int frameLength = 512;
constexpr int hop = 256;
constexpr int bins = frameLength / 2;
constexpr double magnitudeEpsilon = 1e-9;
constexpr double powerEpsilon = 1e-12;
constexpr double loudnessWindowDb = 30;

const std::array<float, frameLength>& hannWindow() {
  static const auto window = [] {
    std::array<float, frameLength> w{};
    for (int n = 0; n < frameLength; ++n)
      w[size_t(n)] = float(0.5 * (1 - std::cos(2 * std::numbers::pi * n / frameLength)));
    return w;
  }();
  return window;
}

// A time in seconds as a sample index in 0…count; NaN gives nothing.
std::optional<size_t> sampleIndex(double seconds, int rate, size_t count) {
  const double position = seconds * rate;
  if (std::isnan(position)) return std::nullopt;
  if (!(position > 0)) return 0;
  if (position >= double(count)) return count;
  return size_t(position);  // truncated toward zero
}

}  // namespace

std::optional<std::vector<float>> SpectralFlatness::samples(const QString& wav) {
  QFile file(wav);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError || bytes.size() <= headerBytes) return std::nullopt;
  const qsizetype count = (bytes.size() - headerBytes) / 2;
  std::vector<float> result(static_cast<size_t>(count));
  const char* data = bytes.constData() + headerBytes;
  for (qsizetype i = 0; i < count; ++i)
    result[size_t(i)] = float(qFromLittleEndian<qint16>(data + 2 * i)) / 32768.0f;
  return result;
}

std::optional<double> SpectralFlatness::median(std::span<const float> samples, int sampleRate, double start,
                                               double end) {
  if (sampleRate <= 0) return std::nullopt;
  // A start that is not a number counts from the first sample, like a negative one.
  const size_t first = sampleIndex(start, sampleRate, samples.size()).value_or(0);
  const auto last = sampleIndex(end, sampleRate, samples.size());
  if (!last || *last < first || *last - first < size_t(frameLength)) return std::nullopt;
  const auto fft = media::RealFFT::create(frameLength);
  if (!fft) return std::nullopt;

  const auto& window = hannWindow();
  float* input = fft->input();
  struct Frame {
    double loudness;
    double flatness;
  };
  std::vector<Frame> frames;
  frames.reserve((*last - first - frameLength) / hop + 1);
  for (size_t p = first; p + frameLength <= *last; p += hop) {
    const float* frame = samples.data() + p;
    double energy = 0;
    for (int n = 0; n < frameLength; ++n) {
      energy += double(frame[n]) * frame[n];
      input[n] = frame[n] * window[size_t(n)];
    }
    const double loudness = 10 * std::log10(energy / frameLength + powerEpsilon);

    fft->forward();
    const std::complex<float>* spectrum = fft->bins();
    // Bin 0 carries DC and Nyquist together, as a packed real spectrum does.
    const double dc = spectrum[0].real();
    const double nyquist = spectrum[bins].real();
    // The geometric mean through a running product (renormalised by its
    // binary exponent) instead of one logarithm per bin: same value, a tenth
    // of the cost.
    double product = 1;
    long exponent = 0;
    double sum = 0;
    for (int k = 0; k < bins; ++k) {
      double magnitude;
      if (k == 0) {
        magnitude = std::sqrt(dc * dc + nyquist * nyquist);
      } else {
        const double re = spectrum[k].real();
        const double im = spectrum[k].imag();
        magnitude = std::sqrt(re * re + im * im);
      }
      const double m = magnitude + magnitudeEpsilon;
      sum += m;
      product *= m;
      if ((k & 7) == 7) {
        int e = 0;
        product = std::frexp(product, &e);
        exponent += e;
      }
    }
    const double logSum = std::log(product) + double(exponent) * std::numbers::ln2;
    frames.push_back({loudness, std::exp(logSum / bins) / (sum / bins)});
  }
  if (frames.empty()) return std::nullopt;

  double top = frames.front().loudness;
  for (const Frame& f : frames) top = std::max(top, f.loudness);
  std::vector<double> kept;
  kept.reserve(frames.size());
  for (const Frame& f : frames)
    if (f.loudness > top - loudnessWindowDb) kept.push_back(f.flatness);
  // The upper median: element count/2 of the sorted values.
  const auto middle = kept.begin() + std::ptrdiff_t(kept.size() / 2);
  std::nth_element(kept.begin(), middle, kept.end());
  return *middle;
}

std::optional<double> SpectralFlatness::fileMedian(const QString& wav, double start, double end) {
  constexpr int rate = 16000;
  QFile file(wav);
  if (!file.open(QIODevice::ReadOnly) || file.size() <= headerBytes) return std::nullopt;
  const size_t count = size_t(file.size() - headerBytes) / 2;
  // The stretch median() would take from the whole file's samples.
  const size_t first = sampleIndex(start, rate, count).value_or(0);
  const auto last = sampleIndex(end, rate, count);
  if (!last || *last < first || *last - first < size_t(frameLength)) return std::nullopt;
  if (!file.seek(headerBytes + qint64(first) * 2)) return std::nullopt;
  const qint64 wanted = qint64(*last - first) * 2;
  const QByteArray bytes = file.read(wanted);
  if (bytes.size() != wanted) return std::nullopt;
  std::vector<float> stretch(*last - first);
  for (size_t i = 0; i < stretch.size(); ++i)
    stretch[i] = float(qFromLittleEndian<qint16>(bytes.constData() + 2 * i)) / 32768.0f;
  // The whole slice: an end past the last sample reads to it.
  return median(stretch, rate, 0, std::numeric_limits<double>::infinity());
}

}  // namespace vorlane
