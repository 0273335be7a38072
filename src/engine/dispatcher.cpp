// The dispatcher and the commands that only change settings or do one
// simple thing; every other command is cut here and handed to its layer.
#include "engine/dispatcher.h"

#include <array>
#include <string>

#include "console/clock.h"
#include "console/console.h"
#include "console/errors.h"
#include "console/input.h"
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

enum Command {
  kInput, kWait, kOpen, kLoad, kShow, kBox, kShadowOn, kShadowOff, kMouseOn, kMouseOff,
  kDoLoop, kColor, kAt, kCls, kBat, kBchr, kSound, kSbplay, kPlay, kXplay,
  kBwid, kBcol, kBprnt, kPrint, kPause, kDelay, kSleep, kFxdelay, kShake, kClr,
  kReturn, kPaint, kStop, kBorder, kGoto, kRun, kCrwlat, kCrawl, kType, kStype,
  kCommandCount
};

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

// The quoted text of BPRNT, PRINT, CRAWL, STYPE (from column 8) and TYPE
// (from column 7): the line's last character, the closing quote, is
// dropped, and nothing checks that the quotes are there.
std::string QuotedText(const std::string& line, int start) {
  return Mid(line, start, static_cast<int>(line.size()) - start);
}

// Row and column as AT and BAT read them: the row from exactly the two
// characters before the first comma (a three-character row loses its
// first character), the column from everything after the comma.
void ReadPosition(const std::string& line, int16_t& row, int16_t& column) {
  int p = Instr(line, ',');
  int16_t r = ReadNumber(Mid(line, p - 2, 2));
  int16_t c = ReadNumber(Mid(line, p + 1));
  row = r;
  column = c;
}

// The comma-separated numbers of BOX and PAINT: field 1 from `start` to
// the first comma, each next field to the next comma, the last one to the
// end of the line. Fewer commas than fields - 1 make a cut impossible.
template <int N>
std::array<int16_t, N> ReadFields(const std::string& line, int start) {
  std::array<int, N> commas{};
  int p = 0;
  for (int i = 0; i < N - 1; ++i) {
    p = Instr(p + 1, line, ',');
    commas[i] = p;
  }
  std::array<int16_t, N> values{};
  int from = start;
  for (int i = 0; i < N - 1; ++i) {
    values[i] = ReadNumber(Mid(line, from, commas[i] - from));
    from = commas[i] + 1;
  }
  values[N - 1] = ReadNumber(Mid(line, from));
  return values;
}

[[noreturn]] void ScriptError(Machine& m) {
  SetColor(m, 7, 0, 0);
  ClearScreen(m);
  PrintLine(m, "SCRIPT ERROR");
  EndProgram(m, 1, "SCRIPT ERROR");
}

void RunOpen(Show& show) {
  Machine& m = show.machine;
  std::string name = LibraryFileName(Mid(show.currentLine, 6));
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

void RunLoad(Show& show) {
  std::string rest = Mid(show.currentLine, 6);
  int blank = Instr(rest, ' ');
  if (blank == 0) ScriptError(show.machine);
  std::string name = Mid(rest, 1, blank - 1);
  int effect = ReadNumber(Mid(rest, blank + 1));
  LoadScreen(show.machine, show.store, name, effect, show.settings.effectDelay);
}

void RunShowEntry(Show& show) {
  std::string rest = Mid(show.currentLine, 6);
  int blank = Instr(rest, ' ');
  if (blank != 0) {
    show.showName = Mid(rest, 1, blank - 1);
    show.showEffect = ReadNumber(Mid(rest, blank + 1));
  }
  ShowLibraryEntry(show.machine, show.showName, show.library, show.showEffect, show.settings.monoDisplay,
                   show.settings.effectDelay);
}

void RunColor(Show& show) {
  PlayerSettings& s = show.settings;
  const std::string& line = show.currentLine;
  int p = Instr(line, ',');
  if (p == 0) {
    // One number: a whole attribute byte, blink bit, background, foreground.
    int32_t n = RoundToLong(ReadValue(Mid(line, 7)));
    s.foreground = static_cast<int16_t>((n & 128) ? (n & 15) + 16 : (n & 15));
    s.background = static_cast<int16_t>((n & 112) / 16);
  } else {
    // The foreground from exactly the two characters before the comma; no
    // masking.
    int16_t f = ReadNumber(Mid(line, p - 2, 2));
    int16_t b = ReadNumber(Mid(line, p + 1));
    s.foreground = f;
    s.background = b;
  }
  SetColor(show.machine, s.foreground, s.background);
}

void RunPrint(Show& show) {
  Machine& m = show.machine;
  show.currentLine = QuotedText(show.currentLine, 8);
  LocateCursor(m, show.settings.atRow, show.settings.atColumn);
  SetCursorVisible(m, false);
  SetColor(m, show.settings.foreground);
  PrintText(m, show.currentLine);
}

void RunCrwlat(Show& show) {
  const std::string& line = show.currentLine;
  PlayerSettings& s = show.settings;
  int p1 = Instr(line, ',');
  int p2 = Instr(p1 + 1, line, ',');
  int p3 = Instr(p2 + 1, line, ',');
  // The lengths reach past the next comma, where the number reader stops
  // anyway.
  int16_t row = ReadNumber(Mid(line, 7, p1 - 1));
  int16_t left = ReadNumber(Mid(line, p1 + 1, p2 - 1));
  int16_t right = ReadNumber(Mid(line, p2 + 1, p3 - 1));
  int16_t seconds = ReadNumber(Mid(line, p3 + 1));
  s.crawlRow = row;
  s.crawlLeft = left;
  s.crawlRight = right;
  s.crawlSeconds = seconds;
}

// Runs test i's command; returns whether the dispatch goes on with the
// tests after it.
bool RunCommandAt(Show& show, int i) {
  Machine& m = show.machine;
  PlayerSettings& s = show.settings;
  const std::string& line = show.currentLine;
  switch (static_cast<Command>(i)) {
    case kInput:
      RunInput(show);
      return true;
    case kWait:
      RunWait(show);
      return true;
    case kOpen:
      RunOpen(show);
      return true;
    case kLoad:
      RunLoad(show);
      return false;
    case kShow:
      RunShowEntry(show);
      return false;
    case kBox: {
      auto v = ReadFields<6>(line, 5);
      WindowBox(m, v[0], v[1], v[2], v[3], v[4], v[5], s.shadow);
      return false;
    }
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
      RunColor(show);
      return false;
    case kAt:
      ReadPosition(line, s.atRow, s.atColumn);
      return false;
    case kCls:
      ClearScreen(m);
      return false;
    case kBat:
      ReadPosition(line, s.bannerRow, s.bannerColumn);
      return false;
    case kBchr:
      s.bannerChar = ReadNumber(Mid(line, 5));
      return false;
    case kSound:
      // SOUND 5 plays effect 10: the value plus 5, halves to even.
      SpeakerTune(m, RoundToInteger(ReadValue(Mid(line, 6)) + 5));
      return false;
    case kSbplay:
      PlayVocFile(m, Mid(line, 8));
      return false;
    case kPlay:
      MusicPlayer(m, Mid(line, 6));
      return false;
    case kXplay: {
      int p = Instr(line, ',');
      std::string name = Mid(line, 7, p - 7);
      int16_t count = ReadNumber(Mid(line, p + 1));
      PlayMusicFile(m, name, count);
      return false;
    }
    case kBwid:
      s.bannerWidth = ReadNumber(Mid(line, 5));
      return false;
    case kBcol:
      s.bannerColor = ReadNumber(Mid(line, 5));
      return false;
    case kBprnt:
      show.currentLine = QuotedText(line, 8);
      PrintBanner(m, show.currentLine,
                  BannerSettings{s.bannerRow, s.bannerColumn, s.bannerWidth, s.bannerChar, s.bannerColor});
      return false;
    case kPrint:
      RunPrint(show);
      return false;
    case kPause:
      RunPause(show);
      return false;
    case kDelay:
      RunDelay(show);
      return false;
    case kSleep:
      m.viewerWait = ViewerWait{ViewerWaitKind::Sleep, show.pages.currentLabel, show.lineNumber};
      SleepSeconds(m, ReadNumber(Mid(line, 7)));
      return false;
    case kFxdelay:
      s.effectDelay = ReadNumber(Mid(line, 8));
      return false;
    case kShake:
      // Only the two characters at columns 7 and 8: SHAKE 123 reads 12.
      ShakeScreen(m, ReadNumber(Mid(line, 7, 2)));
      return false;
    case kClr:
      ClearStore(m, show.store, ReadNumber(Mid(line, 5)), s.effectDelay);
      return false;
    case kReturn:
      RunGoto(show);
      return false;
    case kPaint: {
      auto v = ReadFields<4>(line, 7);
      PaintWindow(m, v[0], v[1], v[2], v[3], DrawingAttribute(s.foreground, s.background));
      return false;
    }
    case kStop:
      EndShow(show);
    case kBorder:
      DrawBorder(m, ReadNumber(Mid(line, 8)), DrawingAttribute(s.foreground, s.background));
      return false;
    case kGoto:
      RunGoto(show);
      return false;
    case kRun:
      SetCursorVisible(m, false);
      RunCommand(m, Mid(line, 4));
      return false;
    case kCrwlat:
      RunCrwlat(show);
      return false;
    case kCrawl:
      show.currentLine = QuotedText(line, 8);
      CrawlText(m, show.currentLine, s.crawlRow, s.crawlLeft, s.crawlRight, s.crawlSeconds);
      if (show.currentLine == "\x1b") EndShow(show);
      return false;
    case kType:
      show.currentLine = QuotedText(line, 7);
      TypeText(m, show.currentLine, s.atRow, s.atColumn);
      return false;
    case kStype:
      show.currentLine = QuotedText(line, 8);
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
