// The bell synthesizer.
#include "authoring/bells.h"

#include <algorithm>
#include <cmath>

namespace textshow {

namespace {

struct Partial {
  double ratio;      // of the note's pitch
  double amplitude;  // of the first partial's
  double decay;      // time constant, as a share of the note's length
};

// A light, slightly inharmonic bell: the octave and the partials above it
// fade faster than the fundamental.
constexpr Partial kPartials[] = {
    {1.0, 1.0, 0.30}, {2.0, 0.45, 0.18}, {2.76, 0.25, 0.12}, {4.07, 0.12, 0.08}, {5.4, 0.06, 0.05},
};

constexpr double kAttack = 0.004;
constexpr double kRelease = 0.02;

}  // namespace

std::vector<uint8_t> SynthesizeBells(const std::vector<BellNote>& notes, int rate, double level) {
  if (rate <= 0) return {};
  double end = 0;
  for (const BellNote& n : notes)
    if (n.length > 0 && n.frequency > 0) end = std::max(end, n.start + n.length);
  size_t count = static_cast<size_t>(std::ceil(end * rate));
  std::vector<double> mix(count, 0.0);
  const double pi = std::acos(-1.0);
  for (const BellNote& n : notes) {
    if (n.length <= 0 || n.frequency <= 0) continue;
    size_t first = static_cast<size_t>(std::max(0.0, std::round(n.start * rate)));
    size_t length = static_cast<size_t>(std::round(n.length * rate));
    for (size_t i = 0; i < length && first + i < count; ++i) {
      double t = static_cast<double>(i) / rate;
      double envelope = std::min(1.0, t / kAttack) * std::min(1.0, (n.length - t) / kRelease);
      double v = 0;
      for (const Partial& p : kPartials) {
        double f = n.frequency * p.ratio;
        if (f >= rate / 2.0) continue;  // nothing above the Nyquist frequency
        v += p.amplitude * std::exp(-t / (p.decay * n.length)) * std::sin(2 * pi * f * t);
      }
      mix[first + i] += envelope * v;
    }
  }
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  double scale = peak > 0 ? std::clamp(level, 0.0, 1.0) * 127.0 / peak : 0;
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<uint8_t>(std::clamp(std::lround(128.0 + mix[i] * scale), 0L, 255L));
  return out;
}

}  // namespace textshow
