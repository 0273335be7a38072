// A running show: the emulated machine and everything the script engine
// owns from start-up to the end, the start-up itself, the line loop and
// the end of the show.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/machine.h"
#include "engine/flow.h"
#include "engine/script_source.h"
#include "engine/settings.h"
#include "engine/start_label.h"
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
  // Work done since time last passed, in script lines: each line the line
  // loop runs counts one, or as many lines as it read from the script when
  // it read more (a search of a jump or of paging). A show that loops
  // without ever waiting can only be stopped by ESC, which a headless run
  // never sends.
  uint64_t linesWithoutTime = 0;
  uint64_t maxLinesWithoutTime = 0;  // 0: no limit
  // Lines the line loop has run, and the most it may run (0: no limit).
  uint64_t linesRun = 0;
  uint64_t maxLines = 0;
  std::optional<Frame> endFrame;     // the display just before the end-of-show clear
  // Lines run since the last wait, and where they loop: the line after
  // which the script was read from an earlier line again.
  struct BusyStretch {
    uint64_t lines = 0;
    int64_t sinceNs = 0;      // machine time when the stretch began
    int64_t sliceNs = 0;      // when the last rest ended
    int loopLine = 0;         // 0: no jump back seen yet
    std::string loopText;     // that line as the script holds it
    bool rested = false;      // a rest was needed (interactive frontends)
  } busy;
  // On a frontend with a viewer: rest between lines while they run without
  // waiting (set up by the player for the terminal and the window).
  bool restWhenBusy = false;
  // --start: the label the line loop stops at, and the waits answered on
  // the way there.
  StartLabel start;
};

// Where a show that runs lines without waiting loops: "looping back at
// script line N: TEXT", with "; no label line is TARGET" for a GOTO or
// menu target that matches no label ("" before any jump back).
std::string BusyLoopReport(Show& show);

// Start-up: delay calibration, mouse and display detection, the settings,
// the hidden cursor, the store, the sound card, and the script opened
// (bareScript: the carrier is a bare script). False with a reason when the
// carrier cannot be opened.
bool StartShow(Show& show, const std::string& carrierPath, bool bareScript, std::string& error);

// The same start-up with the carrier given as bytes.
bool StartShowFromBytes(Show& show, std::vector<uint8_t> carrier, bool bareScript, std::string& error);

// The line loop until the show ends (it ends by throwing ProgramEnd or
// FatalError), or until it reaches the label of a stop set with
// SetStartLabel (it returns there, with the label line read and the next
// line not yet fetched). A headless run is stopped with status 4 once its
// work without time passing reaches maxLinesWithoutTime, or once it has
// run maxLines lines.
void RunLines(Show& show);

// Colours 7 on 0, border 0, cursor shown, screen cleared, program ended
// (byViewer: the viewer ended it with ESC, rather than the script).
[[noreturn]] void EndShow(Show& show, bool byViewer = false);

// Puts a script line that a handler read into currentLine (for the error
// report).
void TakeScriptLine(Show& show, std::string line);

}  // namespace textshow
