// Fuzz target: a whole show played headless from a bare script, with the
// demo's files beside it. A NUL byte in the input ends the script; what
// follows it is the --keys list. The sound of a script that may make one
// is rendered (speaker, music, the sound card's samples) and dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* end = data + size;
  const uint8_t* nul = data;
  while (nul != end && *nul != 0) ++nul;
  std::vector<uint8_t> script(data, nul);
  std::string keys = nul == end ? std::string() : std::string(nul + 1, end);
  bool audio = textshow::fuzz::MayPlaySound(script);
  textshow::fuzz::PlayCapped(std::move(script), true, textshow::fuzz::DemoFolder(), keys, audio);
  return 0;
}
