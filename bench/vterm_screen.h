// What the two terminal benchmarks share: an 80 x 25 libvterm screen that
// takes UTF-8 (the alternate screen enabled, as textshow's renderer uses
// it), the window size of their pseudo-terminals, and the UTF-8 length of
// a glyph (the lower bound of the bytes a changed cell costs).
#pragma once

#include <sys/ioctl.h>
#include <vterm.h>

#include <cstddef>
#include <string_view>

namespace bench {

inline constexpr int kTermWidth = 80;
inline constexpr int kTermHeight = 25;

struct VtermScreen {
  VTerm* vt;
  VTermScreen* screen;
  VtermScreen() {
    vt = vterm_new(kTermHeight, kTermWidth);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  ~VtermScreen() { vterm_free(vt); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;
  void Feed(std::string_view bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
};

// The size of the pseudo-terminals the benchmarks open.
inline winsize TermWindowSize() {
  winsize ws{};
  ws.ws_row = kTermHeight;
  ws.ws_col = kTermWidth;
  return ws;
}

inline size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

}  // namespace bench
