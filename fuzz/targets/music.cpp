// Fuzz target: the music macro language: the string parsed step by step,
// then played on the speaker of a headless machine on the virtual clock
// (the notes are queued, nothing is rendered).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/errors.h"
#include "frontends/frontend_records.h"
#include "frontends/headless.h"
#include "sound/music.h"
#include "sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  textshow::MusicState state;
  textshow::MusicStep step;
  size_t pos = 0;
  try {
    while (textshow::NextMusicStep(state, text, pos, step)) textshow::NoteFrequency(step.note);
  } catch (const textshow::FatalError&) {
  }
  // One machine for the whole fuzzing run, as after boot each time, its
  // virtual clock back at 0.
  static textshow::Machine m;
  m.frontend->kind = textshow::FrontendKind::Headless;
  m.frontend->headless = textshow::HeadlessState{};
  textshow::ResetMachine(m);
  try {
    textshow::MusicPlayer(m, text);
  } catch (const textshow::FatalError&) {
  } catch (const textshow::ProgramEnd&) {
  }
  return 0;
}
