// The dispatcher and the commands that only change settings or do one
// simple thing; every other command is handed to its layer with the
// arguments that arguments.cpp cuts out of the line.
#include "engine/dispatcher.h"

#include <array>
#include <string>

#include "console/clock.h"
#include "console/console.h"
#include "console/errors.h"
#include "console/input.h"
#include "engine/arguments.h"
#include "engine/flow.h"
#include "engine/line_cut.h"
#include "engine/numbers.h"
#include "engine/show.h"
#include "screens/library.h"
#include "screens/store.h"
#include "sound/sbsound.h"
#include "sound/sound.h"
#include "text/banner.h"
#include "text/text_output.h"
#include "text/window.h"

namespace textshow {

namespace {

using namespace commands;

// The tests in their order. Only the leading characters are compared, so a
// longer word with the same beginning runs the command (ATTACH runs AT).
constexpr CommandWord kCommands[kCommandCount] = {
    {"INPUT", 5},     {"WAIT", 4},       {"OPEN", 4},     {"LOAD", 4},   {"SHOW", 4},
    {"BOX", 3},       {"SHADOW ON", 9},  {"SHADOW OFF", 10}, {"MOUSE ON", 8}, {"MOUSE OFF", 9},
    {"DOLOOP", 6},    {"COLOR", 5},      {"AT", 2},       {"CLS", 3},    {"BAT", 3},
    {"BCHR", 4},      {"SOUND", 5},      {"SBPLAY", 6},   {"PLAY", 4},   {"XPLAY", 5},
    {"BWID", 4},      {"BCOL", 4},       {"BPRNT", 5},    {"PRINT", 5},  {"PAUSE", 5},
    {"DELAY", 5},     {"SLEEP", 5},      {"FXDELAY", 7},  {"SHAKE", 5},  {"CLR", 3},
    {"RETURN", 6},    {"PAINT", 5},      {"STOP", 4},     {"BORDER", 6}, {"GOTO", 4},
    {"RUN", 3},       {"CRWLAT", 6},     {"CRAWL", 5},    {"TYPE", 4},   {"STYPE", 5},
};

bool Matches(std::string_view line, int i) {
  return StartsWith(line, std::string_view(kCommands[i].word, static_cast<size_t>(kCommands[i].letters)));
}

[[noreturn]] void ScriptError(Machine& m) {
  SetColor(m, 7, 0, 0);
  ClearScreen(m);
  PrintLine(m, "SCRIPT ERROR");
  EndProgram(m, 1, "SCRIPT ERROR");
}

void RunOpen(Show& show, const CommandArguments& a) {
  Machine& m = show.machine;
  std::string name = LibraryFileName(a.text);
  int status = LoadLibrary(m, name, show.library);
  if (status != 0) {
    std::string message = "File " + name + " not found.  Try again.  Error" + std::to_string(status);
    SetColor(m, 7, 0, 0);
    ClearScreen(m);
    PrintText(m, "File ");
    PrintText(m, name);
    PrintText(m, " not found.  Try again.  Error");
    PrintText(m, std::to_string(status));
    FlushKeys(m);
    EndProgram(m, 1, message);
  }
  show.settings.libraryOpen = 1;
}

void RunShowEntry(Show& show, const CommandArguments& a) {
  if (a.hasBlank) {
    show.showName = a.text;
    show.showEffect = a.numbers[0];
  }
  ShowLibraryEntry(show.machine, show.showName, show.library, show.showEffect, show.settings.monoDisplay,
                   show.settings.effectDelay);
}

void RunPrint(Show& show, const CommandArguments& a) {
  Machine& m = show.machine;
  show.currentLine = a.text;
  LocateCursor(m, show.settings.atRow, show.settings.atColumn);
  SetCursorVisible(m, false);
  SetColor(m, show.settings.foreground);
  PrintText(m, show.currentLine);
}

// Runs test i's command; returns whether the dispatch goes on with the
// tests after it. The arguments are cut before the command does anything.
bool RunCommandAt(Show& show, int i) {
  Machine& m = show.machine;
  PlayerSettings& s = show.settings;
  const CommandArguments a = CutArguments(i, show.currentLine);
  const auto& n = a.numbers;
  switch (static_cast<Command>(i)) {
    case kInput:
      RunInput(show);
      return true;
    case kWait:
      RunWait(show);
      return true;
    case kOpen:
      RunOpen(show, a);
      return true;
    case kLoad:
      if (!a.hasBlank) ScriptError(m);
      LoadScreen(m, show.store, a.text, n[0], s.effectDelay);
      return false;
    case kShow:
      RunShowEntry(show, a);
      return false;
    case kBox:
      WindowBox(m, n[0], n[1], n[2], n[3], n[4], n[5], s.shadow);
      return false;
    case kShadowOn:
      s.shadow = 8;
      return false;
    case kShadowOff:
      s.shadow = 0;
      return false;
    case kMouseOn:
      s.mouseEnabled = -1;
      return false;
    case kMouseOff:
      s.mouseEnabled = 0;
      return false;
    case kDoLoop:
      RunDoLoop(show);
      return false;
    case kColor:
      s.foreground = n[0];
      s.background = n[1];
      SetColor(m, s.foreground, s.background);
      return false;
    case kAt:
      s.atRow = n[0];
      s.atColumn = n[1];
      return false;
    case kCls:
      ClearScreen(m);
      return false;
    case kBat:
      s.bannerRow = n[0];
      s.bannerColumn = n[1];
      return false;
    case kBchr:
      s.bannerChar = n[0];
      return false;
    case kSound:
      SpeakerTune(m, n[0]);
      return false;
    case kSbplay:
      PlayVocFile(m, a.text);
      return false;
    case kPlay:
      MusicPlayer(m, a.text);
      return false;
    case kXplay:
      PlayMusicFile(m, a.text, n[0]);
      return false;
    case kBwid:
      s.bannerWidth = n[0];
      return false;
    case kBcol:
      s.bannerColor = n[0];
      return false;
    case kBprnt:
      show.currentLine = a.text;
      PrintBanner(m, show.currentLine,
                  BannerSettings{s.bannerRow, s.bannerColumn, s.bannerWidth, s.bannerChar, s.bannerColor});
      return false;
    case kPrint:
      RunPrint(show, a);
      return false;
    case kPause:
      RunPause(show);
      return false;
    case kDelay:
      RunDelay(show);
      return false;
    case kSleep:
      m.viewerWait = ViewerWait{ViewerWaitKind::Sleep, show.pages.currentLabel, show.lineNumber};
      SleepSeconds(m, n[0]);
      return false;
    case kFxdelay:
      s.effectDelay = n[0];
      return false;
    case kShake:
      ShakeScreen(m, n[0]);
      return false;
    case kClr:
      ClearStore(m, show.store, n[0], s.effectDelay);
      return false;
    case kReturn:
      RunGoto(show);
      return false;
    case kPaint:
      PaintWindow(m, n[0], n[1], n[2], n[3], DrawingAttribute(s.foreground, s.background));
      return false;
    case kStop:
      EndShow(show);
    case kBorder:
      DrawBorder(m, n[0], DrawingAttribute(s.foreground, s.background));
      return false;
    case kGoto:
      RunGoto(show);
      return false;
    case kRun:
      SetCursorVisible(m, false);
      RunCommand(m, a.text);
      return false;
    case kCrwlat:
      s.crawlRow = n[0];
      s.crawlLeft = n[1];
      s.crawlRight = n[2];
      s.crawlSeconds = n[3];
      return false;
    case kCrawl:
      show.currentLine = a.text;
      CrawlText(m, show.currentLine, s.crawlRow, s.crawlLeft, s.crawlRight, s.crawlSeconds);
      if (show.currentLine == "\x1b") EndShow(show, true);
      return false;
    case kType:
      show.currentLine = a.text;
      TypeText(m, show.currentLine, s.atRow, s.atColumn);
      return false;
    case kStype:
      show.currentLine = a.text;
      SilentTypeText(m, show.currentLine, s.atRow, s.atColumn);
      return false;
    case kCommandCount:
      break;
  }
  return false;
}

// Tests whose condition must hold as well as the word.
bool ConditionHolds(const Show& show, int i) {
  switch (i) {
    case kShow:
      return show.settings.libraryOpen == 1;
    case kReturn:
      return show.returnEnabled != 0;
    default:
      return true;
  }
}

}  // namespace

const CommandWord& CommandAt(int i) { return kCommands[i]; }

int MatchCommand(std::string_view line, int from) {
  for (int i = from; i < kCommandCount; ++i)
    if (Matches(line, i)) return i;
  return -1;
}

void DispatchLine(Show& show) {
  for (int i = 0; i < kCommandCount; ++i) {
    if (!Matches(show.currentLine, i) || !ConditionHolds(show, i)) continue;
    if (!RunCommandAt(show, i)) return;
  }
}

}  // namespace textshow
