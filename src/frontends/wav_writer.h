// A WAV file written as audio arrives: 16-bit mono PCM, the header's sizes
// filled in when the file is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace textshow {

struct WavWriter {
  std::FILE* file = nullptr;
  uint64_t samples = 0;  // samples written so far
  int rate = 48000;
  bool failed = false;   // a write failed; the file is incomplete
  bool stream = false;   // standard output: the header cannot be filled in later
};

// Creates the file and writes a header for a stream of unknown length.
// False when the file cannot be created. "-" is standard output, whose
// header gives the largest sizes the fields hold, as streamed WAV does.
bool WavOpen(WavWriter& w, const std::string& path, int rate);

// Appends samples; nothing when the writer is not open.
void WavWrite(WavWriter& w, const int16_t* samples, size_t count);

// Fills in the header's sizes (capped at what the 32-bit fields hold) and
// closes the file. False when any write failed.
bool WavClose(WavWriter& w);

}  // namespace textshow
