// The asciicast v2 writer: the terminal renderer's bytes for a terminal of
// exactly 80 x 25 (the page with no margin), one output event per picture
// at its time, and marker events at the pages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "frontends/frame.h"
#include "frontends/terminal_colors.h"
#include "frontends/terminal_render.h"

namespace textshow {

struct CastOptions {
  ColorTier tier = ColorTier::TrueColor;
  std::string title;  // UTF-8
};

struct CastWriter {
  std::FILE* file = nullptr;  // not owned
  ColorTier tier = ColorTier::TrueColor;
  TermRenderState render;
  uint64_t events = 0;
  std::string line;  // the event being written, kept to reuse its memory
  bool failed = false;
};

// Writes the header line and the event that sets the terminal up.
bool CastOpen(CastWriter& c, std::FILE* file, const CastOptions& o);

// The frame as the terminal shows it from atNs on (blinking text in the
// given phase); nothing is written when the terminal already shows that.
void CastFrame(CastWriter& c, const Frame& frame, bool blinkVisible, int64_t atNs);

// A marker event ("m") at atNs with the text (UTF-8).
void CastMarker(CastWriter& c, int64_t atNs, std::string_view text);

// The last event, at endNs (so that the recording lasts as long as the
// show); false when any write failed.
bool CastClose(CastWriter& c, int64_t endNs);

// A JSON string literal of UTF-8 text: quotes, backslashes and control
// bytes escaped, everything else as it is.
std::string JsonUtf8String(std::string_view text);
void AppendJsonUtf8String(std::string& out, std::string_view text);

}  // namespace textshow
