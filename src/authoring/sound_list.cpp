// Reading the sound list and making its VOC files.
#include "authoring/sound_list.h"

#include <charconv>
#include <cmath>

#include "authoring/adpcm4.h"

namespace textshow {

namespace {

// Parses a list of bell sounds and renders a sound as the bytes of a VOC file. The parser takes
// one line at a time, cuts it into words that are views into the caller's text, and checks each
// field before the sound joins the result; the first fault ends the whole parse. Rendering is a
// separate step that takes one parsed sound, synthesizes its notes and packs the samples.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word must be used up, so "1.2x" fails. from_chars also accepts "inf" and "nan", which
// isfinite turns away.
bool ReadDouble(std::string_view s, double& v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// "11025.5" stops at the point and is refused, and a number too large for an int is reported
// through ec.
bool ReadInt(std::string_view s, int& v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ReadNote(std::string_view s, BellNote& note) {
  size_t a = s.find(':');
  // Without a first colon, b becomes npos as well, so one test covers both. For "0.45:523.3:1.4"
  // the colons are at 4 and 10, and the frequency is the 5 characters between them. A third colon
  // stays in the length and makes it unreadable.
  size_t b = a == std::string_view::npos ? a : s.find(':', a + 1);
  if (b == std::string_view::npos) return false;
  return ReadDouble(s.substr(0, a), note.start) && ReadDouble(s.substr(a + 1, b - a - 1), note.frequency) &&
         ReadDouble(s.substr(b + 1), note.length) && note.start >= 0 && note.start <= 60 && note.length > 0 &&
         note.length <= 60 && note.frequency > 0;
}

}  // namespace

std::optional<std::vector<SoundSpec>> ParseSoundList(std::string_view text, std::string& error) {
  std::vector<SoundSpec> sounds;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Moved on before any continue, so that skipped lines still advance the loop; the count below
    // includes them, which keeps the line numbers in messages right.
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '\'') continue;
    std::vector<std::string_view> w = Words(line);
    // A line of only blanks and tabs is not empty to the test above, but has no words.
    if (w.empty()) continue;
    std::string where = "line " + std::to_string(number) + ": ";
    if (w.size() < 5) {
      error = where + "a sound is FILE PACKING RATE LEVEL and at least one note";
      return std::nullopt;
    }
    SoundSpec s;
    s.file = std::string(w[0]);
    if (w[1] == "pcm8") {
      s.packing = VocPacking::Pcm8;
    } else if (w[1] == "adpcm4") {
      s.packing = VocPacking::Adpcm4;
    } else {
      error = where + "the packing is pcm8 or adpcm4";
      return std::nullopt;
    }
    if (!ReadInt(w[2], s.rate) || s.rate < 4000 || s.rate > 44100) {
      error = where + "the rate is a whole number of samples a second from 4000 to 44100";
      return std::nullopt;
    }
    if (!ReadDouble(w[3], s.level) || s.level <= 0 || s.level > 1) {
      error = where + "the level is a number above 0, at most 1";
      return std::nullopt;
    }
    for (size_t k = 4; k < w.size(); ++k) {
      BellNote note;
      if (!ReadNote(w[k], note)) {
        error = where + "a note is start:frequency:length, seconds, hertz, seconds (at most 60 s)";
        return std::nullopt;
      }
      s.notes.push_back(note);
    }
    sounds.push_back(std::move(s));
  }
  return sounds;
}

std::vector<uint8_t> SoundFileBytes(const SoundSpec& spec) {
  uint8_t tc = VocTimeConstant(spec.rate);
  // Synthesized at the rate the time constant stands for, not at spec.rate: the file is played at
  // that rate, and samples made for another would sound at the wrong pitch and length.
  std::vector<uint8_t> samples = SynthesizeBells(spec.notes, VocRate(tc), spec.level);
  switch (spec.packing) {
    case VocPacking::Adpcm4:
      return VocFileBytes(tc, spec.packing, EncodeAdpcm4(samples));
    case VocPacking::Pcm8:
      break;
  }
  return VocFileBytes(tc, VocPacking::Pcm8, samples);
}

}  // namespace textshow
