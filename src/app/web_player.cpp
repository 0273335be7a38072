// The web player's entry (the WebAssembly build): plays the show whose
// files the page has put in the player's file system, on the page, and
// says how it ended. The page calls it again for "play again".
#include <emscripten.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/show_setup.h"
#include "console/audio.h"
#include "console/clock.h"
#include "engine/show.h"
#include "frontends/frontend_records.h"

namespace textshow {

namespace {

// How the last run ended, for the page's end card.
std::string gEndMessage;

// Option bits the page passes (page.js names the same).
constexpr int kBareScript = 1;
constexpr int kMono = 2;
constexpr int kNoMouse = 4;
constexpr int kNoSoundCard = 8;
constexpr int kSafe = 16;

// The page's --drive mappings, to folders of the player's file system.
std::vector<std::pair<char, std::string>> gDrives;

}  // namespace

// Plays the carrier (a path in the player's file system) with the option
// bits and the seed (negative: a fresh one) and returns the exit status
// the program would give; the message of a status 1, 2 or 3 is kept for
// textshow_web_end_message.
int PlayOnPage(const std::string& carrier, int options, double seed) {
  PlayOptions o;
  o.carrier = carrier;
  o.bareScript = options & kBareScript;
  o.mono = options & kMono;
  o.noMouse = options & kNoMouse;
  o.noSoundCard = options & kNoSoundCard;
  // The page's files are the show's, nothing else; RUN lines are skipped
  // (the frontend answers every RUN so).
  o.safe = options & kSafe;
  o.drives = gDrives;
  if (seed >= 0) o.seed = static_cast<uint32_t>(seed);
  auto show = std::make_unique<Show>();
  Machine& m = show->machine;
  ConfigureMachine(m, o);
  m.frontend->kind = FrontendKind::Web;
  m.runPolicy = RunPolicyFor(o, *m.frontend);
  WebOpen(m.frontend->web);
  ResetMachine(m);
  AudioStart(m, nullptr);
  RunOutcome outcome = RunShowToEnd(*show, o);
  gEndMessage = outcome.message;
  if (outcome.status == 3 && show->lineNumber > 0)
    gEndMessage += "\nin script line " + std::to_string(show->lineNumber) + ": " + show->lineText;
  if (outcome.started && !show->endFrame) PresentFinal(m);
  return outcome.status;
}

}  // namespace textshow

extern "C" {

EMSCRIPTEN_KEEPALIVE int textshow_web_play(const char* carrier, int options, double seed) {
  return textshow::PlayOnPage(carrier, options, seed);
}

// Maps a DOS drive letter to a folder of the player's file system for the
// runs that follow (the page's --drive mappings).
EMSCRIPTEN_KEEPALIVE void textshow_web_map_drive(int letter, const char* folder) {
  textshow::gDrives.emplace_back(static_cast<char>(letter), folder);
}

EMSCRIPTEN_KEEPALIVE const char* textshow_web_end_message() { return textshow::gEndMessage.c_str(); }

}
