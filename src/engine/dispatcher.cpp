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

constexpr AfterCommand kGoOn = AfterCommand::GoOn;
constexpr AfterCommand kEnd = AfterCommand::EndDispatch;

// Kept: the tests run in this fixed order and compare only the leading
// characters, so a longer word with the same beginning runs the command
// (ATTACH runs AT, MOUSE Off folded to MOUSE OFF fails MOUSE ON's eight
// letters and runs MOUSE OFF), and INPUT, WAIT and OPEN let the tests after
// theirs run on the line they leave.
constexpr CommandWord kCommands[kCommandCount] = {
    {"INPUT", 5, kGoOn},
    {"WAIT", 4, kGoOn},
    {"OPEN", 4, kGoOn},
    {"LOAD", 4},
    {"SHOW", 4, kEnd, TestCondition::LibraryOpen},
    {"BOX", 3},
    {"SHADOW ON", 9},
    {"SHADOW OFF", 10},
    {"MOUSE ON", 8},
    {"MOUSE OFF", 9},
    {"DOLOOP", 6},
    {"COLOR", 5},
    {"AT", 2},
    {"CLS", 3},
    {"BAT", 3},
    {"BCHR", 4},
    {"SOUND", 5},
    {"SBPLAY", 6},
    {"PLAY", 4},
    {"XPLAY", 5},
    {"BWID", 4},
    {"BCOL", 4},
    {"BPRNT", 5},
    {"PRINT", 5},
    {"PAUSE", 5},
    {"DELAY", 5},
    {"SLEEP", 5},
    {"FXDELAY", 7},
    {"SHAKE", 5},
    {"CLR", 3},
    {"RETURN", 6, kEnd, TestCondition::ReturnEnabled},
    {"PAINT", 5},
    {"STOP", 4},
    {"BORDER", 6},
    {"GOTO", 4},
    {"RUN", 3},
    {"CRWLAT", 6},
    {"CRAWL", 5},
    {"TYPE", 4},
    {"STYPE", 5},
};

// Whether the line begins with the leading letters of test i. The first
// letter is looked at on its own before the rest: most tests fail there.
bool Matches(std::string_view line, int i) {
  return !line.empty() && line[0] == kCommands[i].word[0] &&
         StartsWith(line, std::string_view(kCommands[i].word, static_cast<size_t>(kCommands[i].letters)));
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
  // Kept: a library that cannot be read ends the program with a message
  // that ends in LoadLibrary's status (-2 or -1).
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

// Runs test i's command. The arguments are cut before the command does
// anything.
void RunCommandAt(Show& show, int i) {
  Machine& m = show.machine;
  PlayerSettings& s = show.settings;
  const CommandArguments a = CutArguments(i, show.currentLine);
  const auto& n = a.numbers;
  switch (static_cast<Command>(i)) {
    case kInput:
      RunInput(show);
      return;
    case kWait:
      RunWait(show);
      return;
    case kOpen:
      RunOpen(show, a);
      return;
    case kLoad:
      // Kept: a LOAD line without a blank after the name (no effect number)
      // ends the program with SCRIPT ERROR.
      if (!a.hasBlank) ScriptError(m);
      LoadScreen(m, show.store, a.text, n[0], s.effectDelay);
      return;
    case kShow:
      RunShowEntry(show, a);
      return;
    case kBox:
      WindowBox(m, n[0], n[1], n[2], n[3], n[4], n[5], s.shadow);
      return;
    case kShadowOn:
      s.shadow = 8;
      return;
    case kShadowOff:
      s.shadow = 0;
      return;
    case kMouseOn:
      s.mouseEnabled = -1;
      return;
    case kMouseOff:
      s.mouseEnabled = 0;
      return;
    case kDoLoop:
      RunDoLoop(show);
      return;
    case kColor:
      s.foreground = n[0];
      s.background = n[1];
      SetColor(m, s.foreground, s.background);
      return;
    case kAt:
      s.atRow = n[0];
      s.atColumn = n[1];
      return;
    case kCls:
      ClearScreen(m);
      return;
    case kBat:
      s.bannerRow = n[0];
      s.bannerColumn = n[1];
      return;
    case kBchr:
      s.bannerChar = n[0];
      return;
    case kSound:
      SpeakerTune(m, n[0]);
      return;
    case kSbplay:
      PlayVocFile(m, a.text);
      return;
    case kPlay:
      MusicPlayer(m, a.text);
      return;
    case kXplay:
      PlayMusicFile(m, a.text, n[0]);
      return;
    case kBwid:
      s.bannerWidth = n[0];
      return;
    case kBcol:
      s.bannerColor = n[0];
      return;
    case kBprnt:
      show.currentLine = a.text;
      PrintBanner(m, show.currentLine,
                  BannerSettings{s.bannerRow, s.bannerColumn, s.bannerWidth, s.bannerChar, s.bannerColor});
      return;
    case kPrint:
      RunPrint(show, a);
      return;
    case kPause:
      RunPause(show);
      return;
    case kDelay:
      RunDelay(show);
      return;
    case kSleep:
      m.viewerWait = ViewerWait{ViewerWaitKind::Sleep, show.pages.currentLabel, show.lineNumber};
      // Only SLEEP 0 waits for the viewer alone; a longer one ends by itself.
      if (n[0] <= 0 && KeyboardEmpty(m)) AnswerUnseen(show, ViewerWaitKind::Sleep);
      SleepSeconds(m, n[0]);
      return;
    case kFxdelay:
      s.effectDelay = n[0];
      return;
    case kShake:
      ShakeScreen(m, n[0]);
      return;
    case kClr:
      ClearStore(m, show.store, n[0], s.effectDelay);
      return;
    case kReturn:
      RunGoto(show);
      return;
    case kPaint:
      PaintWindow(m, n[0], n[1], n[2], n[3], DrawingAttribute(s.foreground, s.background));
      return;
    case kStop:
      EndShow(show);
    case kBorder:
      DrawBorder(m, n[0], DrawingAttribute(s.foreground, s.background));
      return;
    case kGoto:
      RunGoto(show);
      return;
    case kRun:
      SetCursorVisible(m, false);
      RunCommand(m, a.text);
      return;
    case kCrwlat:
      s.crawlRow = n[0];
      s.crawlLeft = n[1];
      s.crawlRight = n[2];
      s.crawlSeconds = n[3];
      return;
    case kCrawl:
      show.currentLine = a.text;
      CrawlText(m, show.currentLine, s.crawlRow, s.crawlLeft, s.crawlRight, s.crawlSeconds);
      if (show.currentLine == "\x1b") EndShow(show, true);
      return;
    case kType:
      show.currentLine = a.text;
      TypeText(m, show.currentLine, s.atRow, s.atColumn);
      return;
    case kStype:
      show.currentLine = a.text;
      SilentTypeText(m, show.currentLine, s.atRow, s.atColumn);
      return;
    case kCommandCount:
      break;
  }
}

// Whether test i's condition holds (a test without one always holds).
bool ConditionHolds(const Show& show, int i) {
  switch (kCommands[i].condition) {
    case TestCondition::None:
      return true;
    case TestCondition::LibraryOpen:
      return show.settings.libraryOpen == 1;
    case TestCondition::ReturnEnabled:
      return show.returnEnabled != 0;
  }
  return true;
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
    RunCommandAt(show, i);
    if (kCommands[i].after == AfterCommand::EndDispatch) return;
  }
}

}  // namespace textshow
