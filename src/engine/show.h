// A running show: the emulated machine and everything the script engine
// owns from start-up to the end, the start-up itself, the line loop and
// the end of the show.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/machine.h"
#include "engine/flow.h"
#include "engine/script_source.h"
#include "engine/settings.h"
#include "screens/library.h"
#include "screens/store.h"

namespace textshow {

struct Show {
  Machine machine;
  ScriptSource source;
  std::string currentLine;
  // The script line the command in currentLine came from, for the report of
  // a fatal error.
  int lineNumber = 0;
  std::string lineText;
  PlayerSettings settings;
  PageTracker pages;
  LoopRecording loop;
  int16_t returnEnabled = 0;
  ScreenStore store;
  ScreenLibrary library;
  std::string showName;   // the name and effect of the last SHOW
  int16_t showEffect = 0;
  int32_t delayCalibration = 0;
  std::FILE* trace = nullptr;  // --trace, not owned
  // Lines run since time last passed: a show that loops without ever
  // waiting can only be stopped by ESC, which a headless run never sends.
  uint64_t linesWithoutTime = 0;
  uint64_t maxLinesWithoutTime = 0;  // 0: no limit
  std::optional<Frame> endFrame;     // the display just before the end-of-show clear
  // A bare script prepared in memory (read as UTF-8, LF line ends): when
  // set, start-up reads these bytes instead of the carrier's file.
  std::optional<std::vector<uint8_t>> scriptBytes;
};

// Start-up: delay calibration, mouse and display detection, the settings,
// the hidden cursor, the store, the sound card, and the script opened
// (bareScript: the carrier is a bare script). False with a reason when the
// carrier cannot be opened.
bool StartShow(Show& show, const std::string& carrierPath, bool bareScript, std::string& error);

// The line loop until the show ends (it ends by throwing ProgramEnd or
// FatalError).
[[noreturn]] void RunLines(Show& show);

// Colours 7 on 0, border 0, cursor shown, screen cleared, program ended.
[[noreturn]] void EndShow(Show& show);

// Puts a script line that a handler read into currentLine (for the error
// report).
void TakeScriptLine(Show& show, std::string line);

}  // namespace textshow
