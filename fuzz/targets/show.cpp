// Fuzz target: a whole show played headless from a bare script, with the
// demo's files and a few more beside it (fuzz_files.h). The input is the
// script, then after a NUL byte the --keys list, then after another NUL
// one byte of choices (bit 0: the folder on disk with --safe, bit 1
// --mono, bit 2 --no-mouse, bit 3 --no-sound-card, bit 4 --trace into a
// file that keeps nothing) and the label of --start (none when empty). The sound of a script that may make one is
// rendered (speaker, music, the sound card's samples) and dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

// The bytes from p up to the next NUL or the end; p moves past the NUL.
std::string Field(const uint8_t*& p, const uint8_t* end) {
  const uint8_t* from = p;
  while (p != end && *p != 0) ++p;
  std::string field(from, p);
  if (p != end) ++p;
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  std::string script = Field(p, end);
  textshow::fuzz::PlayChoices c;
  c.keys = Field(p, end);
  if (p != end) {
    uint8_t choices = *p++;
    c.disk = choices & 1;
    c.mono = choices & 2;
    c.noMouse = choices & 4;
    c.noSoundCard = choices & 8;
    c.trace = choices & 16;
    c.start = std::string(p, end);
  }
  std::vector<uint8_t> bytes(script.begin(), script.end());
  c.audio = textshow::fuzz::MayPlaySound(bytes);
  textshow::fuzz::PlayCapped(std::move(bytes), true, textshow::fuzz::ShowFolder(), c);
  return 0;
}
