// The list of digitized sounds an author asks for, and the VOC file of
// each.
//
// One sound a line; blank lines and lines beginning with an apostrophe are
// comments:
//
//   CHIME.VOC  pcm8    11025  0.85  0:659.3:1.2  0.45:523.3:1.4
//
// the file name, the packing (pcm8: 8-bit samples, adpcm4: Creative 4-bit
// ADPCM), the sample rate asked for (the file plays at the nearest rate a
// time constant gives), the peak level (0..1), then the bell notes as
// start:frequency:length (seconds, hertz, seconds).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/bells.h"
#include "authoring/voc_writer.h"

namespace textshow {

struct SoundSpec {
  std::string file;
  VocPacking packing = VocPacking::Pcm8;
  int rate = 11025;
  double level = 0.8;
  std::vector<BellNote> notes;
};

// Reads the list; on a fault returns nothing and names the line in error.
std::optional<std::vector<SoundSpec>> ParseSoundList(std::string_view text, std::string& error);

// The VOC file of a sound: the bells synthesized at the rate of the
// file's time constant, packed as asked.
std::vector<uint8_t> SoundFileBytes(const SoundSpec& spec);

}  // namespace textshow
