// Label lines, jumps, menus, paging, waits, loop recording and replay.
// None of it runs a command itself: a jump only moves the script's read
// position and sometimes leaves another script line in currentLine for the
// dispatch tests that follow.
#include "engine/flow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "console/clock.h"
#include "console/errors.h"
#include "console/input.h"
#include "engine/line_cut.h"
#include "engine/numbers.h"
#include "engine/show.h"

namespace textshow {

namespace {

constexpr char kEsc = 27;

bool IsEsc(const std::string& key) { return key.size() == 1 && key[0] == kEsc; }

bool IsLabelLine(const std::string& line) { return !line.empty() && line[0] == ':'; }

// Reads the next script line into currentLine.
const std::string& NextLine(Show& show) {
  TakeScriptLine(show, ReadScriptLine(show.source));
  return show.currentLine;
}

// A label line met by a search or by paging: the current label becomes the
// previous one, whatever the previous one held.
void ShiftLabel(PageTracker& pages, const std::string& line) {
  pages.previousLabel = pages.currentLabel;
  pages.currentLabel = line;
}

// The page tracker after reading from the first line has passed the first
// `count` label lines of the index, each shifting the labels in turn.
void PassLabels(PageTracker& pages, const LabelIndex& index, size_t count) {
  if (count == 1) {
    ShiftLabel(pages, *index.labels[0].text);
  } else if (count > 1) {
    pages.previousLabel = *index.labels[count - 2].text;
    pages.currentLabel = *index.labels[count - 1].text;
  }
}

// The pointer shown at row 2, column 6 while WAIT and PAUSE wait.
void ShowPointer(Show& show) {
  if (show.settings.mouseEnabled == 0) return;
  MouseShow(show.machine);
  MouseMoveTo(show.machine, 40, 10);
}

void HidePointer(Show& show) {
  if (show.settings.mouseEnabled != 0) MouseHide(show.machine);
}

// The upper case of a key as BASIC's UCASE$ gives it: only a-z change.
std::string UpperKey(std::string key) {
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return key;
}

// The script's first label line, found through the label index; without
// one the whole script is passed (its last line left in currentLine) and
// reading starts again from the top.
void FirstPage(Show& show) {
  ScriptSource& source = show.source;
  const LabelIndex& index = ScriptLabels(source);
  if (!index.labels.empty()) {
    const std::string& line = *index.labels[0].text;
    show.pages.previousLabel = line;
    show.pages.currentLabel = line;
    SeekAfterLabel(source, 0);
    TakeScriptLine(show, line);
    // Kept: the line after the label meets the dispatch tests that follow
    // the wait; a label that is the script's last line has none, and
    // reading on is the fatal error of reading past the end.
    NextLine(show);
    return;
  }
  if (index.lineCount > 0) {
    SeekToScriptEnd(source);
    TakeScriptLine(show, index.lastLine);
  }
  RewindScript(show.source);
}

void NextPage(Show& show) {
  while (!AtScriptEnd(show.source)) {
    const std::string& line = NextLine(show);
    if (IsLabelLine(line)) {
      if (line == show.pages.currentLabel)
        show.pages.previousLabel = show.pages.currentLabel;
      else
        ShiftLabel(show.pages, line);
      return;
    }
  }
  RewindScript(show.source);
}

// Back to the label recorded as the previous one, as reading from the
// start for a line equal to it finds it, where the current label met first
// (on the first page) starts the current page again. Through the label
// index: reading line by line, the current label becomes each label passed
// in turn, so the search stops at the first label equal to the current one
// (the first entry only), at the first label equal to the label before it,
// or at the first line equal to saved: that label's first entry, or, while
// no label has been met (saved empty), the first empty line.
void PreviousPage(Show& show, const std::string& saved) {
  ScriptSource& source = show.source;
  const LabelIndex& index = ScriptLabels(source);
  size_t stop = index.firstRepeat;
  if (!index.labels.empty() && *index.labels[0].text == show.pages.currentLabel) stop = 0;
  auto found = index.first.find(saved);
  if (found != index.first.end()) stop = std::min(stop, found->second);
  int stopLine = stop < index.labels.size() ? index.labels[stop].lineNumber : index.lineCount + 1;
  // Kept: before any label the previous label is empty, and an empty line
  // equals it.
  if (saved.empty() && index.firstEmpty.lineNumber != 0 && index.firstEmpty.lineNumber < stopLine) {
    auto before = std::lower_bound(index.labels.begin(), index.labels.end(), index.firstEmpty.lineNumber,
                                   [](const LabelLine& l, int line) { return l.lineNumber < line; });
    PassLabels(show.pages, index, static_cast<size_t>(before - index.labels.begin()));
    SeekAfterLine(source, index.firstEmpty);
    TakeScriptLine(show, "");
    return;
  }
  if (stop < index.labels.size()) {
    PassLabels(show.pages, index, stop + 1);
    SeekAfterLabel(source, stop);
    TakeScriptLine(show, *index.labels[stop].text);
    return;
  }
  PassLabels(show.pages, index, index.labels.size());
  if (index.lineCount > 0) {
    SeekToScriptEnd(source);
    TakeScriptLine(show, index.lastLine);
  }
  RewindScript(source);
}

// Waits for the viewer until input arrives; never spins. The frontend is
// told what the show waits for.
void AwaitViewer(Show& show, ViewerWaitKind kind) {
  show.machine.viewerWait = ViewerWait{kind, show.pages.currentLabel, show.lineNumber};
  if (AnswerUnseen(show, kind)) return;
  WaitForInput(show.machine, kNoDeadline, true);
}

}  // namespace

// The target of a jump line: from its first colon to its end, trailing
// blanks included; "" when the line has no colon.
std::string JumpTarget(const std::string& line) {
  int p = Instr(line, ':');
  return p == 0 ? std::string() : Mid(line, p);
}

void TrackLabelLine(PageTracker& pages, const std::string& line) {
  if (pages.previousLabel.empty())
    pages.previousLabel = line;
  else
    pages.previousLabel = pages.currentLabel;
  pages.currentLabel = line;
}

void CancelReplay(LoopRecording& loop) {
  loop.loopRepeats = 0;
  loop.loopPosition = 0;
  for (std::string& s : loop.slots) s.clear();
}

void FetchReplayLine(Show& show) {
  LoopRecording& loop = show.loop;
  loop.loopPosition = static_cast<int16_t>(loop.loopPosition + 1);
  if (loop.loopPosition > loop.loopLineCount) {
    loop.loopPosition = 1;
    loop.loopRepeats = static_cast<int16_t>(loop.loopRepeats - 1);
  }
  int slot = loop.loopPosition;
  if (slot >= 0 && slot < static_cast<int>(loop.slots.size())) {
    show.currentLine = loop.slots[slot];
    show.lineNumber = loop.slotLines[slot];
    show.lineText = show.currentLine;
  }
  if (loop.loopRepeats == 0) {
    CancelReplay(loop);
    TakeScriptLine(show, ReadScriptLine(show.source));
  }
}

// The search from the first line, through the label index: a target that
// can equal a line at all begins with a colon, so the first line equal to
// it is the first label line equal to it, and the labels passed on the way
// leave the page tracker with the one before it as the previous label.
// Kept: without a match the whole script is passed and its last line left
// in currentLine, as reading it line by line would.
bool JumpToLabel(Show& show, const std::string& target) {
  ScriptSource& source = show.source;
  const LabelIndex& index = ScriptLabels(source);
  auto found = index.first.find(target);
  bool match = found != index.first.end();
  if (!match && index.lineCount == 0) {
    RewindScript(source);
    return false;
  }
  PassLabels(show.pages, index, match ? found->second + 1 : index.labels.size());
  if (match) {
    SeekAfterLabel(source, found->second);
    TakeScriptLine(show, target);
  } else {
    SeekToScriptEnd(source);
    TakeScriptLine(show, index.lastLine);
  }
  return match;
}

std::string UnmatchedJumpTarget(Show& show, const std::string& line) {
  // GOTO looks for its folded target, a menu's IF line for its target as
  // written.
  std::string folded = FoldLine(line);
  std::string target;
  if (StartsWith(folded, "GOTO"))
    target = JumpTarget(folded);
  else if (StartsWith(folded, "IF"))
    target = JumpTarget(line);
  // Without the index (the script already closed before any jump) nothing
  // can be said.
  if (target.empty() || !ScriptLabels(show.source).built || ScriptHasLabel(show.source, target)) return "";
  return target;
}

void NavigatePage(Show& show, std::string key, int buttons) {
  if (buttons == 1)
    key = "LB";
  else if (buttons > 1)
    key = "RB";
  if (key.size() <= 1) return;
  if (buttons == 0) {
    switch (static_cast<uint8_t>(key.back())) {
      case 71:  // Home
        FirstPage(show);
        return;
      case 77:  // Right
      case 81:  // PgDn
      case 80:  // Down
        key = "RB";
        break;
      case 75:  // Left
      case 73:  // PgUp
      case 72:  // Up
        key = "LB";
        break;
      default:
        return;
    }
  }
  std::string saved = show.pages.previousLabel;
  if (key == "RB")
    NextPage(show);
  else
    PreviousPage(show, saved);
}

std::string PollKey(Show& show) {
  std::string key = ReadKey(show.machine);
  int x = 0, y = 0, buttons = 0;
  MouseState(show.machine, x, y, buttons);
  if (buttons != 0) key = "G";
  return key;
}

void RunGoto(Show& show) {
  const std::string& line = show.currentLine;
  std::string target = JumpTarget(line);
  if (target.empty()) {
    // Kept: a bare RETURN only clears the return; a GOTO without a colon
    // does nothing at all.
    if (StartsWith(line, "RET")) show.returnEnabled = 0;
    return;
  }
  // Kept: the target comes from the folded line while the label lines
  // searched are not folded: a label written in lower case is never found.
  // A target found nowhere starts the show again from its first line.
  if (!JumpToLabel(show, target)) RewindScript(show.source);
  show.returnEnabled = 0;
}

void RunInput(Show& show) {
  Machine& m = show.machine;
  int buttons = 0;
  FlushKeys(m);
  std::string key;
  // Kept: no ESC test here: ESC is an ordinary key of the menu, and the
  // pointer is not shown.
  while (true) {
    key = ReadKey(m);
    int x = 0, y = 0;
    MouseState(m, x, y, buttons);
    if (buttons != 0 || !key.empty()) break;
    AwaitViewer(show, ViewerWaitKind::Input);
  }
  if (key.size() > 1 || buttons != 0) {
    NavigatePage(show, key, buttons);
    return;
  }
  key = UpperKey(key);
  // Kept: the first line after INPUT is always read as an IF line, whatever
  // it holds; later ones only while they begin with IF. They are not folded.
  NextLine(show);
  while (true) {
    const std::string& line = show.currentLine;
    std::string choice = line.size() >= 4 ? UpperKey(line.substr(3, 1)) : std::string();
    if (choice == key) {
      std::string target = JumpTarget(line);
      if (target.empty()) return;
      if (JumpToLabel(show, target)) {
        show.returnEnabled = 1;
      } else {
        RewindScript(show.source);
        NextLine(show);
      }
      return;
    }
    NextLine(show);
    if (!StartsWith(show.currentLine, "IF")) return;
  }
}

void RunWait(Show& show) {
  Machine& m = show.machine;
  FlushKeys(m);
  std::string key;
  int buttons = 0;
  ShowPointer(show);
  while (key.empty()) {
    key = ReadKey(m);
    int x = 0, y = 0;
    MouseState(m, x, y, buttons);
    if (buttons != 0) break;
    if (IsEsc(key)) EndShow(show, true);
    if (key.empty()) AwaitViewer(show, ViewerWaitKind::Wait);
  }
  // Kept: an ordinary key only ends the wait; it is used up.
  if (key.size() > 1 || buttons != 0) NavigatePage(show, key, buttons);
  HidePointer(show);
}

void RunPause(Show& show) {
  FlushKeys(show.machine);
  std::string key;
  ShowPointer(show);
  // Kept: extended keys and buttons only end the pause: it never pages.
  while (key.empty()) {
    key = PollKey(show);
    if (IsEsc(key)) EndShow(show, true);
    if (key.empty()) AwaitViewer(show, ViewerWaitKind::Pause);
  }
  HidePointer(show);
}

void RunDelay(Show& show) {
  Machine& m = show.machine;
  FlushKeys(m);
  double value = ReadValue(Mid(show.currentLine, 7));
  // A single-precision variable cannot hold more.
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) Fatal(kOverflow);
  float seconds = static_cast<float>(value);
  int64_t start = ReadTicks(m);
  // Kept: 18 ticks a second, not 18.2; the sum of the tick count and the
  // single-precision product is rounded half to even (DELAY .1 waits 2
  // ticks).
  float sum = static_cast<float>(start) + 18.0f * seconds;
  int64_t target = RoundToLong(sum);
  while (true) {
    int64_t now = ReadTicks(m);
    if (now >= target) return;
    std::string key = PollKey(show);
    if (IsEsc(key)) EndShow(show, true);
    if (!key.empty()) {
      target = ReadTicks(m);
      continue;
    }
    WaitForInput(m, TickStartNs(target), false);
  }
}

void RunDoLoop(Show& show) {
  LoopRecording& loop = show.loop;
  for (std::string& s : loop.slots) s.clear();
  loop.slotLines.fill(0);
  int n = 1;
  while (true) {
    // Kept: the 20 slots hold 19 body lines and the LOOP line; a longer
    // body is the fatal error of a subscript out of range.
    if (n >= static_cast<int>(loop.slots.size())) Fatal(kSubscriptOutOfRange);
    loop.slots[n] = NextLine(show);
    loop.slotLines[n] = show.source.lineNumber;
    // Kept: recorded lines are not folded: a lower-case loop line is not
    // seen.
    if (StartsWith(loop.slots[n], "LOOP")) break;
    ++n;
  }
  loop.loopRepeats = ReadNumber(Mid(loop.slots[n], 5));
  loop.loopLineCount = static_cast<int16_t>(n - 1);
}

}  // namespace textshow
