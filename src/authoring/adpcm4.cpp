// The 4-bit ADPCM encoder.
#include "authoring/adpcm4.h"

#include <algorithm>
#include <climits>

namespace textshow {

namespace {

struct DecoderState {
  int sample = 128;
  int step = 0;  // index into the multipliers 1, 2, 4, 8
};

// What the card does with one code.
DecoderState Apply(DecoderState s, int code) {
  int a = 1 << s.step;
  int m = code & 7;
  int delta = m * a + a / 2;
  s.sample = std::clamp((code & 8) ? s.sample - delta : s.sample + delta, 0, 255);
  if (m >= 5 && s.step < 3) ++s.step;
  if (m == 0 && s.step > 0) --s.step;
  return s;
}

int Squared(int x) { return x * x; }

// The code for `target`, looking one sample (`next`) ahead.
int ChooseCode(const DecoderState& s, int target, int next) {
  int best = 0;
  int bestCost = INT_MAX;
  for (int code = 0; code < 16; ++code) {
    DecoderState first = Apply(s, code);
    int cost = Squared(first.sample - target);
    if (next >= 0) {
      int ahead = INT_MAX;
      for (int code2 = 0; code2 < 16; ++code2) ahead = std::min(ahead, Squared(Apply(first, code2).sample - next));
      cost += ahead;
    }
    if (cost < bestCost) {
      bestCost = cost;
      best = code;
    }
  }
  return best;
}

}  // namespace

std::vector<uint8_t> EncodeAdpcm4(const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  if (samples.empty()) return out;
  out.reserve(1 + samples.size() / 2 + 1);
  out.push_back(samples[0]);
  DecoderState s;
  s.sample = samples[0];
  // The samples after the reference, an even number of them.
  std::vector<int> rest(samples.begin() + 1, samples.end());
  if (rest.size() % 2 != 0) rest.push_back(rest.back());
  for (size_t i = 0; i < rest.size(); i += 2) {
    int high = ChooseCode(s, rest[i], rest[i + 1]);
    s = Apply(s, high);
    int next = i + 2 < rest.size() ? rest[i + 2] : -1;
    int low = ChooseCode(s, rest[i + 1], next);
    s = Apply(s, low);
    out.push_back(static_cast<uint8_t>((high << 4) | low));
  }
  return out;
}

}  // namespace textshow
