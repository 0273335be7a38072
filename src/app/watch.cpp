// --watch: the note after a show's end and the wait for a change.
#include "app/watch.h"

#include <algorithm>

#include "frontends/end_signal.h"

namespace textshow {

namespace {

constexpr const char* kWhatNow = "Save one of the show's files to play it again, or press Esc to quit.";

}  // namespace

Frame WatchNoteFrame(const Frame& page, const std::vector<std::string>& lines, bool error) {
  Frame f = page;
  // The attribute byte holds the background in its high four bits and the foreground in the low
  // four, so 0x4F is background 4 with foreground 15.
  const uint16_t attribute = error ? 0x4F : 0x30;
  // When there are more lines than rows, the last ones are kept. With 2 lines on 25 rows, they
  // land on rows 23 and 24, counted from 0; with 27 lines, the loop starts at lines[2].
  int count = std::min<int>(static_cast<int>(lines.size()), kFrameRows);
  for (int i = 0; i < count; ++i) {
    int row = kFrameRows - count + i;
    const std::string& text = lines[static_cast<size_t>(lines.size() - static_cast<size_t>(count) + i)];
    for (int column = 0; column < kFrameColumns; ++column) {
      // One blank before the text, blanks after it to the end of the row.
      size_t at = static_cast<size_t>(column - 1);
      // At column 0 the index wraps to a huge value, so the column test must come first. The cast
      // to uint8_t keeps characters above 127 from sign-extending into the attribute byte.
      uint8_t c = column >= 1 && at < text.size() ? static_cast<uint8_t>(text[at]) : ' ';
      f.cells[static_cast<size_t>(row * kFrameColumns + column)] = static_cast<uint16_t>(c | (attribute << 8));
    }
  }
  f.cursorVisible = false;
  f.mouseVisible = false;
  return f;
}

std::vector<std::string> WatchNoteLines(const RunOutcome& outcome, const Show& show) {
  std::string where;
  if (show.lineNumber > 0) where = " in script line " + std::to_string(show.lineNumber) + ": " + show.lineText;
  switch (outcome.status) {
    case 0:
      return {"The show ended.", kWhatNow};
    case 1:
      return {"The show ended with its message: " + outcome.message + where, kWhatNow};
    case 3:
      return {outcome.message + where, kWhatNow};
    default:
      return {outcome.message, kWhatNow};
  }
}

WatchWaitEnd WaitForChange(Frontend& f) {
  while (true) {
    WaitOutcome out = FrontendWait(f, kNoDeadline, true, true);
    // This test comes before the wait's result, so a pending signal quits even if a file changed
    // during the same wait.
    if (EndSignalPending()) return WatchWaitEnd::Quit;
    if (out.end == WaitEnd::FilesChanged) return WatchWaitEnd::Changed;
    for (const InputEvent& e : out.events)
      if (e.kind == InputKind::Close || (e.kind == InputKind::Key && e.ascii == 27)) return WatchWaitEnd::Quit;
  }
}

}  // namespace textshow
