// What the fuzz targets share: the demo's files as the folder beside a
// fuzzed show, the caps that keep one run short, and a capped headless run
// of a script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/demo.h"
#include "app/show_setup.h"

namespace textshow::fuzz {

// One run lasts at most this much virtual time and this many lines, and
// stops earlier when this many lines let no time pass: about a thousand runs
// a second instead of one run that plays for minutes.
inline constexpr int64_t kMaxVirtualMs = 500;
inline constexpr uint64_t kMaxLines = 200;
inline constexpr uint64_t kMaxLinesWithoutTime = 100;

// The demo's screens, library, sounds and music as a folder in memory,
// made once for the whole fuzzing run.
inline std::shared_ptr<const std::vector<MemoryFile>> DemoFolder() {
  static const auto folder = std::make_shared<const std::vector<MemoryFile>>(DemoMemoryFiles());
  return folder;
}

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

// Plays a carrier (or a bare script) headless from memory with the folder
// beside it and the keys, under the caps; the exit status. Keys that are
// not a valid --keys list count as none. Nothing is written anywhere: with
// audio, the sound is rendered as for a WAV file, and the samples dropped.
inline int PlayCapped(std::vector<uint8_t> carrier, bool bareScript,
                      std::shared_ptr<const std::vector<MemoryFile>> folder, const std::string& keys,
                      bool audio = false) {
  PlayOptions o;
  o.carrier = "SHOW.EXE";
  o.bareScript = bareScript;
  o.carrierBytes = std::move(carrier);
  o.memoryFiles = std::move(folder);
  o.keys = keys;
  o.seed = 1;
  o.stopAfterMs = kMaxVirtualMs;
  o.maxLines = kMaxLines;
  o.maxLinesWithoutTime = kMaxLinesWithoutTime;
  // A writer with no file: it takes the samples and writes nothing.
  WavWriter sink;
  HeadlessOutputs outputs;
  if (audio) outputs.wav = &sink;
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
