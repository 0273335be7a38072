// Start-up, the line loop and the end of the show.
#include "engine/show.h"

#include <algorithm>

#include "console/bios.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/errors.h"
#include "console/input.h"
#include "engine/dispatcher.h"
#include "engine/trace.h"
#include "sound/sbsound.h"

namespace textshow {

namespace {

// Everything of the start-up before the script is opened.
void StartMachine(Show& show) {
  Machine& m = show.machine;
  if (show.delayCalibration == 0) show.delayCalibration = CalibrateDelay(m);
  Delay(m, 1, show.delayCalibration);
  PlayerSettings& s = show.settings;
  s.mouseEnabled = static_cast<int16_t>(MouseReset(m));
  if (PeekByte(m, 0, 0x463) == 180) s.monoDisplay = 3;
  // Kept: the banner starts at row 1, column 1 until BAT is used, though
  // BAT counts from 0.
  s.bannerRow = 1;
  s.bannerColumn = 1;
  s.bannerWidth = 1;
  s.bannerChar = 220;
  s.bannerColor = -1;
  s.crawlRow = 24;
  s.crawlLeft = 1;
  s.crawlRight = 80;
  SetCursorVisible(m, false);
  show.store = ScreenStore{};
  show.loop = LoopRecording{};
  StartDigitizedSound(m);
}

}  // namespace

bool StartShow(Show& show, const std::string& carrierPath, bool bareScript, std::string& error) {
  StartMachine(show);
  return OpenScript(show.source, carrierPath, bareScript, error);
}

bool StartShowFromBytes(Show& show, std::vector<uint8_t> carrier, bool bareScript, std::string& error) {
  StartMachine(show);
  return OpenScriptBytes(show.source, std::move(carrier), bareScript, error);
}

void TakeScriptLine(Show& show, std::string line) {
  show.currentLine = std::move(line);
  show.lineNumber = show.source.lineNumber;
  show.lineText = show.currentLine;
}

std::string BusyLoopReport(Show& show) {
  const Show::BusyStretch& b = show.busy;
  if (b.loopLine == 0) return "";
  std::string report = "looping back at script line " + std::to_string(b.loopLine) + ": " + b.loopText;
  std::string target = UnmatchedJumpTarget(show, b.loopText);
  if (!target.empty()) report += "; no label line is " + target;
  return report;
}

namespace {

// Once a stretch of lines without a wait has gone on this long, the line
// loop rests (see RestBetweenLines) before a line that starts the loop's
// next pass, when at least a slice has passed since the last rest, so
// that the page presented is the one a whole pass drew; or before any
// line after a longer slice. About 0.5 ms of lines to every frame period
// of sleep keeps a looping show under 5 % of a core.
constexpr int64_t kBusyGraceNs = 100000000;
constexpr int64_t kBusySliceNs = 500000;
constexpr int64_t kBusyLongSliceNs = 700000;

void NoteLineWithoutWait(Show& show, uint64_t waitsSeen, int line, int previousLine, std::string& previousText) {
  Machine& m = show.machine;
  Show::BusyStretch& b = show.busy;
  if (m.clock.waits != waitsSeen) {
    b = Show::BusyStretch{};
    return;
  }
  if (b.lines++ == 0) b.sinceNs = b.sliceNs = NowNs(m);
  bool newPass = line <= previousLine && previousLine > 0;
  if (newPass) {
    b.loopLine = previousLine;
    b.loopText = std::move(previousText);
  }
  if (!show.restWhenBusy) return;
  int64_t now = NowNs(m);
  if (now - b.sinceNs < kBusyGraceNs || now - b.sliceNs < (newPass ? kBusySliceNs : kBusyLongSliceNs)) return;
  RestBetweenLines(m);
  b.rested = true;
  b.sliceNs = NowNs(m);
}

// The label of the page shown, for the frontends' status line and title.
void NotePageLabel(Machine& m, const std::string& label) {
  std::array<char, 40> a{};
  std::copy_n(label.begin(), std::min(label.size(), a.size() - 1), a.begin());
  if (a != m.pageLabel) m.pageLabel = a;
}

}  // namespace

void RunLines(Show& show) {
  Machine& m = show.machine;
  int fetchedLine = 0;
  uint64_t waitsSeen = m.clock.waits;
  std::string fetchedText;
  while (true) {
    int64_t before = NowNs(m);
    uint64_t readBefore = show.source.linesRead;
    if (StartLabelReached(show)) return;
    if (AtScriptEnd(show.source)) EndShow(show);
    // Kept: each pass takes one key from the keyboard buffer and drops any
    // key but ESC; ESC ends the show, or during a loop's replay only ends
    // the replay.
    std::string key = ReadKey(m);
    if (key.size() == 1 && key[0] == 27) {
      if (show.loop.loopRepeats < 1)
        EndShow(show, true);
      else
        CancelReplay(show.loop);
    }
    if (show.loop.loopRepeats > 0)
      FetchReplayLine(show);
    else
      TakeScriptLine(show, ReadScriptLine(show.source));
    // The line as fetched, before its command moves the read position.
    int previousLine = fetchedLine;
    std::string previousText = std::move(fetchedText);
    fetchedLine = show.lineNumber;
    fetchedText = show.lineText;
    NoteLineWithoutWait(show, waitsSeen, fetchedLine, previousLine, previousText);
    waitsSeen = m.clock.waits;
    show.currentLine = FoldLine(show.currentLine);
    if (show.trace) {
      std::string line = TraceJsonLine(NowNs(m), show.lineNumber, show.currentLine);
      std::fwrite(line.data(), 1, line.size(), show.trace);
    }
    if (!show.currentLine.empty() && show.currentLine[0] == ':')
      TrackLabelLine(show.pages, show.currentLine);
    else
      DispatchLine(show);
    ++show.linesRun;
    NotePageLabel(m, show.pages.currentLabel);
    uint64_t work = std::max<uint64_t>(1, show.source.linesRead - readBefore);
    if (NowNs(m) != before) {
      show.linesWithoutTime = 0;
    } else if (show.maxLinesWithoutTime != 0 &&
               (show.linesWithoutTime += work) >= show.maxLinesWithoutTime) {
      std::string where = BusyLoopReport(show);
      throw ProgramEnd{4, "the show ran " + std::to_string(show.maxLinesWithoutTime) +
                              " lines without letting time pass" + (where.empty() ? "" : ", " + where) +
                              "; a headless run stops it here"};
    }
    if (show.linesRun == show.maxLines)
      throw ProgramEnd{4, "the show ran " + std::to_string(show.maxLines) + " lines; a headless run stops it here"};
  }
}

void EndShow(Show& show, bool byViewer) {
  Machine& m = show.machine;
  show.endFrame = CaptureFrame(m);
  PresentFinal(m);
  SetColor(m, 7, 0, 0);
  SetCursorVisible(m, true);
  ClearScreen(m);
  if (byViewer) throw ProgramEnd{0, "", 0, true};
  EndProgram(m, 0);
}

}  // namespace textshow
