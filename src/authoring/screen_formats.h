// The screen formats that `textshow screen` converts between, read from
// and written to bytes in memory: the player's screen files (SCR), raw
// 4000-byte screens (BIN), ANSI art (ANS, with SAUCE), the readable text
// form (screen_text.h), and pictures (PNG).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/sauce.h"
#include "authoring/screen_art.h"

namespace textshow {

enum class ScreenFormat : uint8_t { Scr, Bin, Ans, Text, Png };

// A format by its name or a file's extension (scr, bin, ans, txt or text,
// png; any case); nothing for any other.
std::optional<ScreenFormat> ScreenFormatNamed(std::string_view name);

// The names of the formats as a command line's option offers them to the
// shell's completion (the value name, then the choices in braces).
inline constexpr const char* kScreenFormatChoices = "FORMAT:{scr,bin,ans,txt,png}";

// The format a file name's extension gives.
std::optional<ScreenFormat> ScreenFormatOfPath(const std::string& path);

// A screen read from a file: the whole 80 x 25 screen, and what the reader
// had to do that the author should know (one line each).
struct ScreenReading {
  ScreenArt art;
  std::optional<Sauce> sauce;
  std::vector<std::string> notes;
};

// Reads a screen. SCR: the memory-image header (FDh) and as many data
// bytes as its length gives, at most 4000, as LOAD reads it (fewer: the
// rest blank, noted). BIN: 4000 bytes
// (a SAUCE record after them is allowed); fewer whole rows are padded with
// blanks. ANS: ansi_art.h. Text: the text form; a rectangle is placed on a
// blank screen. PNG: screen_picture.h. Refused with a one-line reason.
std::optional<ScreenReading> ReadScreen(ScreenFormat format, std::span<const uint8_t> bytes, std::string& error);

// Writes the screen. SAUCE fields (title, author, group, date) go into ANS
// files. What could not be kept goes into notes.
std::vector<uint8_t> WriteScreen(ScreenFormat format, const ScreenArt& art, const Sauce& fields,
                                 std::vector<std::string>& notes);

}  // namespace textshow
