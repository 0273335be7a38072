// What the fuzz targets share: the demo's files as the folder beside a
// fuzzed show, the caps that keep one run short, and a capped headless run
// of a script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

// Plays a carrier (or a bare script) headless from memory with the folder
// beside it and the keys, under the caps; the exit status. Keys that are
// not a valid --keys list count as none. Nothing is written anywhere.
inline int PlayCapped(std::vector<uint8_t> carrier, bool bareScript,
                      std::shared_ptr<const std::vector<MemoryFile>> folder, const std::string& keys) {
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
  auto show = std::make_unique<Show>();
  std::string error;
  if (!SetUpHeadlessShow(*show, o, HeadlessOutputs{}, error)) {
    o.keys.clear();
    show = std::make_unique<Show>();
    SetUpHeadlessShow(*show, o, HeadlessOutputs{}, error);
  }
  return RunShowToEnd(*show, o).status;
}

}  // namespace textshow::fuzz
