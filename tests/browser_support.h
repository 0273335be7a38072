// Helpers for the tests and benchmarks that play a page in a real browser:
// headless Chromium started with a profile of its own and driven over the
// DevTools protocol on a pipe, a small JSON reader for its answers, and
// screenshots read back as images.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontends/raster.h"

namespace textshow::testing {

// A JSON value as the browser sends it.
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> fields;

  // The field of an object, or nullptr.
  const Json* Get(const std::string& key) const;
};

std::optional<Json> ParseJson(const std::string& text);

// A JSON string literal of the text.
std::string JsonQuote(const std::string& text);

// The Chromium to run: $TEXTSHOW_CHROMIUM, else chromium, chromium-browser
// or google-chrome on PATH; "" when there is none.
std::string FindChromium();

struct Browser {
  pid_t pid = -1;
  int toBrowser = -1;    // the protocol's pipe, our ends
  int fromBrowser = -1;
  std::string profile;   // the fresh --user-data-dir, removed at the end
  std::string log;       // the browser's standard error
  std::string session;   // the page's session
  int nextId = 1;
  std::string buffer;    // bytes read past the last message
};

// Starts headless Chromium with a fresh profile and opens an empty page
// of width x height CSS pixels at device scale 1. False with the reason.
bool StartBrowser(Browser& b, std::string& error, int width = 1024, int height = 768);

// Closes the browser, ends the process and removes its profile.
void StopBrowser(Browser& b);

// Sends a command of the protocol (to the page unless toPage is false) and
// returns its result, or nothing with the reason (an error answer, a
// browser that went away, no answer within the limit).
std::optional<Json> BrowserCall(Browser& b, const std::string& method, const std::string& paramsJson,
                                std::string& error, bool toPage = true,
                                std::chrono::milliseconds limit = std::chrono::seconds(30));

// Evaluates a script expression in the page (promises awaited) and
// returns its value.
std::optional<Json> Evaluate(Browser& b, const std::string& expression, std::string& error);

// Evaluates the expression every few milliseconds until it is true, at
// most `limit`. False (with the last value in error) when it never was.
bool WaitUntilTrue(Browser& b, const std::string& expression, std::chrono::milliseconds limit,
                   std::string& error);

// A screenshot of the page's area at x, y of width x height CSS pixels.
std::optional<RgbImage> Screenshot(Browser& b, int x, int y, int width, int height, std::string& error);

// Presses and releases a key, as a keyboard does: key and code as
// KeyboardEvent names them, the text it types ("" for none), and the
// Windows key code.
bool PressKey(Browser& b, const std::string& key, const std::string& code, const std::string& text,
              int keyCode, std::string& error);

// Moves the mouse to x, y and clicks a button there ("left", "right",
// "middle").
bool ClickAt(Browser& b, int x, int y, const std::string& button, std::string& error);

// Decodes standard base64.
std::string DecodeBase64(const std::string& text);

}  // namespace textshow::testing
