// What the fuzz targets share: the caps that keep one run short, and a
// capped headless run of a script with a folder beside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/show_setup.h"
#include "fuzz_files.h"

namespace textshow::fuzz {

// One run lasts at most this much virtual time and this many lines, and
// stops earlier when this many lines let no time pass: about a thousand runs
// a second instead of one run that plays for minutes.
inline constexpr int64_t kMaxVirtualMs = 500;
inline constexpr uint64_t kMaxLines = 200;
inline constexpr uint64_t kMaxLinesWithoutTime = 100;

// Whether a script may make a sound: it holds a word that runs a sound
// command (SOUND, PLAY, XPLAY, SBPLAY, TYPE, STYPE), BPRNT (a banner too
// long beeps) or a bell character, in any case. More scripts than play a
// sound pass, never fewer.
inline bool MayPlaySound(const std::vector<uint8_t>& script) {
  static constexpr std::string_view kWords[] = {"SOUND", "PLAY", "TYPE", "BPRNT"};
  std::string upper(script.begin(), script.end());
  for (char& c : upper) {
    if (c == 7) return true;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  for (std::string_view w : kWords)
    if (upper.find(w) != std::string::npos) return true;
  return false;
}

// How a fuzzed show is played besides its script and folder.
struct PlayChoices {
  std::string keys;          // a --keys list; one that cannot be read counts as none
  bool audio = false;        // render the sound, as for a WAV file, and drop it
  bool disk = false;         // the folder on disk (DiskFolder), with --safe
  bool mono = false;         // --mono
  bool noMouse = false;      // --no-mouse
  bool noSoundCard = false;  // --no-sound-card
  std::string start;         // --start LABEL
  bool trace = false;        // --trace, into a file that drops what it is given
};

// A file that takes what is written to it and keeps nothing (the trace's
// sink), opened once; nullptr when it cannot be opened.
inline std::FILE* DroppingFile() {
  static std::FILE* const file = std::fopen("/dev/null", "w");
  return file;
}

// Plays a carrier (or a bare script) headless from memory with the folder
// beside it (or its copy on disk), under the caps; the exit status.
// Nothing is written anywhere.
inline int PlayCapped(std::vector<uint8_t> carrier, bool bareScript,
                      std::shared_ptr<const std::vector<MemoryFile>> folder, const PlayChoices& c) {
  PlayOptions o;
  o.carrier = "SHOW.EXE";
  if (c.disk && !DiskFolder().empty()) {
    o.carrier = DiskFolder() + "/SHOW.EXE";
    o.safe = true;
  } else {
    o.memoryFiles = std::move(folder);
  }
  o.bareScript = bareScript;
  o.carrierBytes = std::move(carrier);
  o.keys = c.keys;
  o.mono = c.mono;
  o.noMouse = c.noMouse;
  o.noSoundCard = c.noSoundCard;
  o.start = c.start;
  o.seed = 1;
  o.stopAfterMs = kMaxVirtualMs;
  o.maxLines = kMaxLines;
  o.maxLinesWithoutTime = kMaxLinesWithoutTime;
  // A writer with no file: it takes the samples and writes nothing.
  WavWriter sink;
  HeadlessOutputs outputs;
  if (c.audio) outputs.wav = &sink;
  if (c.trace) outputs.trace = DroppingFile();
  auto show = std::make_unique<Show>();
  std::string error;
  if (!SetUpHeadlessShow(*show, o, outputs, error)) {
    o.keys.clear();
    show = std::make_unique<Show>();
    SetUpHeadlessShow(*show, o, outputs, error);
  }
  return RunShowToEnd(*show, o).status;
}

}  // namespace textshow::fuzz
