// The web player's entry (the WebAssembly build): plays the show whose
// files the page has put in the player's file system, on the page, and
// says how it ended. The page calls it again for "play again".
#include <emscripten.h>

#include <memory>
#include <string>

#include "console/audio.h"
#include "console/clock.h"
#include "console/errors.h"
#include "engine/show.h"

namespace textshow {

namespace {

// How the last run ended, for the page's end card.
std::string gEndMessage;

// Option bits the page passes (page.js names the same).
constexpr int kBareScript = 1;
constexpr int kMono = 2;
constexpr int kNoMouse = 4;
constexpr int kNoSoundCard = 8;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

// Plays the carrier (a path in the player's file system) with the option
// bits and returns the exit status the program would give; the message of
// a status 1 or 3 is kept for textshow_web_end_message.
int PlayOnPage(const std::string& carrier, int options) {
  auto show = std::make_unique<Show>();
  Machine& m = show->machine;
  m.crtPortByte = (options & kMono) ? kCrtMono : kCrtColour;
  m.mouse.installed = !(options & kNoMouse);
  m.soundCard = !(options & kNoSoundCard);
  m.files.carrierPath = carrier;
  m.files.carrierDir = FolderOf(carrier);
  m.files.safe = true;
  m.frontend.kind = FrontendKind::Web;
  m.runPolicy = RunPolicy::Skip;  // a page never runs commands
  WebOpen(m.frontend.web);
  ResetMachine(m);
  AudioStart(m, nullptr);
  gEndMessage.clear();
  int status = 0;
  try {
    std::string error;
    if (!StartShow(*show, carrier, (options & kBareScript) != 0, error)) {
      gEndMessage = "cannot open " + carrier + ": " + error;
      return 2;
    }
    RunLines(*show);
  } catch (const ProgramEnd& e) {
    status = e.status;
    gEndMessage = e.message;
  } catch (const FatalError& e) {
    status = 3;
    gEndMessage = e.text;
    if (show->lineNumber > 0)
      gEndMessage += "\nin script line " + std::to_string(show->lineNumber) + ": " + show->lineText;
  }
  CloseScript(show->source);
  AudioFinish(m);
  if (!show->endFrame) PresentFinal(m);
  return status;
}

}  // namespace textshow

extern "C" {

EMSCRIPTEN_KEEPALIVE int textshow_web_play(const char* carrier, int options) {
  return textshow::PlayOnPage(carrier, options);
}

EMSCRIPTEN_KEEPALIVE const char* textshow_web_end_message() { return textshow::gEndMessage.c_str(); }

}
