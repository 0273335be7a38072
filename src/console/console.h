// The ordinary text console of the emulated PC: cursor, colours, printing
// with wrapping and scrolling, speaker tones, the system's command
// interpreter, sleeping and the end of the program.
#pragma once

#include <string_view>

#include "console/machine.h"

namespace textshow {

// The attribute of a colour pair: foreground 16-31 blink.
uint8_t ColorAttribute(int foreground, int background);

// Moves the cursor; a row outside 1-25 or a column outside 1-80 is the
// fatal error "Illegal function call".
void LocateCursor(Machine& m, int row, int column);

void SetCursorVisible(Machine& m, bool visible);

// Sets the colours; an argument of kKeepColor keeps its value. A foreground
// outside 0-31, a background or border outside 0-15 is "Illegal function
// call". A background of 8-15 is taken as 0-7: the text mode has only
// eight background colours while blinking is on.
inline constexpr int kKeepColor = -1000;
void SetColor(Machine& m, int foreground, int background = kKeepColor, int border = kKeepColor);

// Writes the text at the cursor in the current colours, the cursor
// advancing. Past column 80 the text goes on in the next row; below row 25
// the screen scrolls up. The console acts on the control characters 7
// (beep), 9 (tab), 10 and 13 (new line), 11 (home), 12 (clear), 28-31
// (cursor right, left, up, down) instead of printing them.
void PrintText(Machine& m, std::string_view text);

// PrintText, then a line break.
void PrintLine(Machine& m, std::string_view text);

// Blanks in the current colours everywhere, cursor to row 1, column 1.
void ClearScreen(Machine& m);

// A short beep, 800 Hz for a quarter of a second; returns when it is over.
void Beep(Machine& m);

// A tone of the frequency for a duration in clock ticks. It starts when the
// tone before it has ended (the call waits for that), then returns at once.
// 20000 Hz and above are silent pauses. A frequency outside 37-32767 or a
// duration outside 0-65535 ticks is "Illegal function call".
void PlayTone(Machine& m, double frequency, double ticks);

// Waits until the queued tones have been played.
void WaitTones(Machine& m);

// Runs the text through /bin/sh -c in the carrier's folder, as the run
// policy allows, with the frontend's screen suspended meanwhile.
void RunCommand(Machine& m, std::string_view text);

// Waits n seconds or until a keystroke arrives, leaving it pending; n <= 0
// waits for a keystroke only.
void SleepSeconds(Machine& m, int n);

// Ends the program with an exit status (and a message for standard error).
[[noreturn]] void EndProgram(Machine& m, int status = 0, std::string_view message = {});

}  // namespace textshow
