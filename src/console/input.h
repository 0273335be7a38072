// The input devices of the emulated PC: the BIOS keyboard buffer and the
// mouse driver, and how a frontend's events reach them.
#pragma once

#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow {

// Puts the events that a frontend reported into the keyboard buffer and
// the mouse driver. A closed window or a signal arrives as ESC.
void ApplyInput(Machine& m, const std::vector<InputEvent>& events);

// Adds a keystroke to the buffer; a full buffer drops it, as the BIOS does.
void PushKey(Machine& m, Keystroke k);

bool KeyboardEmpty(const Machine& m);

// Takes one keystroke without waiting: "" when none is pending, one
// character for an ordinary key, character 0 and the scan code for an
// extended key.
std::string ReadKey(Machine& m);

// Discards all pending keystrokes.
void FlushKeys(Machine& m);

// Mouse driver functions 0-4. MouseReset gives -1 when a driver answered,
// else 0, and hides the pointer (counter -1). Without a driver the others
// do nothing and MouseState reports 0, 0, 0.
int MouseReset(Machine& m);
void MouseShow(Machine& m);
void MouseHide(Machine& m);
void MouseState(Machine& m, int& x, int& y, int& buttons);
void MouseMoveTo(Machine& m, int x, int y);

// Hide and show on the driver whenever one is installed, whether or not
// MouseReset found it.
void MouseHideDirect(Machine& m);
void MouseShowDirect(Machine& m);

}  // namespace textshow
