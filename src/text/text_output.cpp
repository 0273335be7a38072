// Typed and crawling text.
#include "text/text_output.h"

#include <cstdint>

#include "console/clock.h"
#include "console/console.h"
#include "console/errors.h"
#include "console/input.h"

namespace textshow {

void TypeText(Machine& m, const std::string& text, int row, int column) {
  for (size_t i = 0; i < text.size(); ++i) {
    LocateCursor(m, row, column + static_cast<int>(i));
    PrintText(m, std::string_view(&text[i], 1));
    if (text[i] != ' ') {
      PlayTone(m, 50, 0.2);
      PlayTone(m, 120, 0.2);
      PlayTone(m, 260, 0.1);
      PlayTone(m, 20000, 0.3);
    } else {
      PlayTone(m, 40, 0.3);
    }
    PlayTone(m, 25000, 0.3);
  }
  WaitTones(m);
  SetCursorVisible(m, false);
}

void SilentTypeText(Machine& m, const std::string& text, int row, int column) {
  for (size_t i = 0; i < text.size(); ++i) {
    LocateCursor(m, row, column + static_cast<int>(i));
    PrintText(m, std::string_view(&text[i], 1));
    PlayTone(m, 25000, 1);
  }
  WaitTones(m);
  SetCursorVisible(m, false);
}

void CrawlText(Machine& m, std::string& text, int row, int left, int right, int seconds) {
  int width = right - left + 1;
  // A negative count of blanks cannot be made.
  if (width < 0) Fatal(kIllegalFunctionCall);
  // The right edge must be on the screen too: a wider window would wrap.
  if (right < 1 || right > kColumns) Fatal(kIllegalFunctionCall);
  std::string padded = std::string(static_cast<size_t>(width), ' ') + text + " ";
  // Kept: the duration is an integer product, 18 ticks a second, as the
  // player computed it.
  int32_t duration = seconds * 18;
  if (duration < INT16_MIN || duration > INT16_MAX) Fatal(kOverflow);
  int64_t end = static_cast<int64_t>(ReadTicks(m)) + duration;
  size_t i = 0;
  while (true) {
    ++i;
    if (i > padded.size()) i = 1;
    LocateCursor(m, row, left);
    // Kept: a shorter piece near the end of the padded text leaves the rest
    // of the window as the step before left it.
    PrintText(m, std::string_view(padded).substr(i - 1, static_cast<size_t>(width)));
    int64_t t = ReadTicks(m);
    WaitUntil(m, TickStartNs(t + 3));
    // Kept: any key ends the crawl; it is handed back in the text, where
    // the dispatcher ends the show for ESC.
    std::string key = ReadKey(m);
    if (!key.empty()) {
      text = key;
      return;
    }
    if (static_cast<int64_t>(ReadTicks(m)) >= end) return;
  }
}

}  // namespace textshow
