// ncursesw as the terminal benchmarks' yardstick: a screen of ncurses
// drawing into a pseudo-terminal of its own (a thread reads what it
// writes), pictures given to it cell by cell (mvwadd_wch in extended colour
// pairs of the 256-colour indices textshow uses, then refresh), the bytes
// it wrote for each; and the families the effects are compared in.
#pragma once

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontends/terminal_colors.h"
#include "frontends/terminal_render.h"

namespace bench {

// ncursesw drawing into a pseudo-terminal; a thread reads what it writes.
struct Curses {
  int master = -1, slave = -1;
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;
  std::map<std::pair<int, int>, int> pairs;
  std::mutex lock;
  std::string written;
  bool stop = false;
  std::thread reader;
};

inline void ReadCurses(Curses& c) {
  char buf[65536];
  while (true) {
    pollfd pfd{c.master, POLLIN, 0};
    int n = poll(&pfd, 1, 20);
    if (n > 0) {
      ssize_t got = read(c.master, buf, sizeof buf);
      if (got > 0) {
        std::lock_guard<std::mutex> g(c.lock);
        c.written.append(buf, static_cast<size_t>(got));
        continue;
      }
    }
    std::lock_guard<std::mutex> g(c.lock);
    if (c.stop) return;
  }
}

// Everything ncurses wrote since the last call: a mark written after it
// (the terminal keeps the order) tells when all of it has been read.
inline std::string TakeWritten(Curses& c) {
  static const std::string kMark = "\x1b]textshow-bench\x07";
  std::fflush(c.out);
  ssize_t ignored = write(c.slave, kMark.data(), kMark.size());
  (void)ignored;
  while (true) {
    {
      std::lock_guard<std::mutex> g(c.lock);
      size_t at = c.written.find(kMark);
      if (at != std::string::npos) {
        std::string s = c.written.substr(0, at);
        c.written.erase(0, at + kMark.size());
        return s;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

inline bool OpenCurses(Curses& c, int width, int height) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(height);
  ws.ws_col = static_cast<unsigned short>(width);
  if (openpty(&c.master, &c.slave, nullptr, nullptr, &ws) != 0) return false;
  termios t{};
  tcgetattr(c.slave, &t);
  cfmakeraw(&t);
  tcsetattr(c.slave, TCSANOW, &t);
  c.out = fdopen(c.slave, "w");
  c.in = fdopen(dup(c.slave), "r");
  c.reader = std::thread(ReadCurses, std::ref(c));
  c.screen = newterm("xterm-256color", c.out, c.in);
  if (!c.screen) return false;
  set_term(c.screen);
  start_color();
  noecho();
  curs_set(0);
  refresh();
  TakeWritten(c);
  return true;
}

inline void CloseCurses(Curses& c) {
  endwin();
  TakeWritten(c);
  {
    std::lock_guard<std::mutex> g(c.lock);
    c.stop = true;
  }
  c.reader.join();
  delscreen(c.screen);
}

// The bytes ncurses writes to bring the terminal to the picture. A blank's
// foreground, which does not show, is taken as light grey.
inline std::string CursesDraw(Curses& c, const textshow::TermScreen& want) {
  for (int r = 0; r < want.height; ++r) {
    for (int col = 0; col < want.width; ++col) {
      const textshow::TermCell& w = want.cells[static_cast<size_t>(r * want.width + col)];
      int fg = textshow::VgaTo256(w.fg == textshow::kAnyColor ? 7 : w.fg), bg = textshow::VgaTo256(w.bg);
      auto key = std::make_pair(fg, bg);
      auto it = c.pairs.find(key);
      if (it == c.pairs.end()) {
        int number = static_cast<int>(c.pairs.size()) + 1;
        init_extended_pair(number, fg, bg);
        it = c.pairs.emplace(key, number).first;
      }
      wchar_t text[2] = {static_cast<wchar_t>(w.glyph), 0};
      cchar_t cc;
      int pair = it->second;
      setcchar(&cc, text, w.underline ? A_UNDERLINE : A_NORMAL, 0, &pair);
      mvwadd_wch(stdscr, r, col, &cc);
    }
  }
  refresh();
  return TakeWritten(c);
}

struct Family {
  const char* name;
  std::vector<int> effects;
};

inline const Family kFamilies[] = {
    {"cut", {1}},
    {"slides across", {2, 3}},
    {"slides up and down", {4, 5}},
    {"pushes up and down", {34, 35}},
    {"wipes", {6, 7, 8, 9, 16}},
    {"blinds and rows", {10, 11, 12, 13, 14, 15, 28, 29, 32, 33}},
    {"doors and splits", {17, 18, 22, 30, 31}},
    {"sweeps and tiles", {19, 20, 21, 23, 26, 27, 36, 37}},
    {"dissolves", {24, 25}},
};

}  // namespace bench
