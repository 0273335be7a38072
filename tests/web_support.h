// Helpers for the tests of the web player's pages: a show's page written to
// a temporary folder, and the headless run of the same show to the point a
// page is compared at.
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/show_setup.h"
#include "app/web_page.h"
#include "app/web_player_files.h"
#include "console/audio.h"
#include "frontends/wav_writer.h"

namespace textshow::testing {

// Whether this build embeds the web player (emscripten was there).
inline bool HaveWebPlayer() { return !EmbeddedWebPlayer().playerWasm.empty(); }

// What a headless run left: its status, the display at its end (the whole
// frame: cells, cursor, border, pointer) and the samples it rendered.
struct HeadlessResult {
  int status = -1;
  Frame frame;
  std::vector<int16_t> samples;
};

// Plays the carrier headless with the --keys list (and the --drive
// mappings) until it ends or waits for the viewer with no key left
// (status 4), keeping its samples when wavPath is given.
inline HeadlessResult RunHeadless(const std::string& carrier, const std::string& keys,
                                  const std::string& wavPath = "",
                                  const std::vector<std::pair<char, std::string>>& drives = {}) {
  PlayOptions o;
  o.carrier = carrier;
  o.keys = keys;
  o.drives = drives;
  auto show = std::make_unique<Show>();
  WavWriter wav;
  HeadlessOutputs outputs;
  if (!wavPath.empty() && WavOpen(wav, wavPath, kAudioRate)) outputs.wav = &wav;
  HeadlessResult r;
  std::string error;
  if (!SetUpHeadlessShow(*show, o, outputs, error)) return r;
  r.status = RunShowToEnd(*show, o).status;
  if (outputs.wav) WavClose(wav);
  r.frame = show->endFrame ? *show->endFrame : CaptureFrame(show->machine);
  return r;
}

// The cells of a frame as lowercase hex, character then attribute, the way
// the page's test hook gives them.
inline std::string CellsHex(const Frame& f) {
  static const char* kHex = "0123456789abcdef";
  std::string s;
  for (uint16_t c : f.cells) {
    for (int b : {c & 0xFF, c >> 8}) {
      s += kHex[b >> 4];
      s += kHex[b & 15];
    }
  }
  return s;
}

}  // namespace textshow::testing
