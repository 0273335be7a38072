// The console operations, the keyboard buffer and the mouse driver.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/errors.h"
#include "console/input.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::MakeTestMachine;

// Drives the console, keyboard and mouse calls directly on new machines and reads the results back
// from the machine's state: video cells, cursor, key count and mouse counter. The calls count rows
// and columns from 1 while m.video counts cells from 0, so row 25 starts at cell 24 * kColumns.
// Row returns characters only, so colours are checked apart from it, through attributes or whole
// cells.
std::string Row(const Machine& m, int row) {
  std::string s;
  for (int c = 0; c < kColumns; ++c) s += static_cast<char>(CellCharacter(m.video[(row - 1) * kColumns + c]));
  return s;
}

TEST(Console, PrintTextWrapsAndScrolls) {
  Machine m = MakeTestMachine();
  SetColor(m, 14, 1);
  LocateCursor(m, 25, 76);
  PrintText(m, "ABCDE");  // E fills column 80: no scroll yet
  EXPECT_EQ(Row(m, 25).substr(75), "ABCDE");
  EXPECT_EQ(m.console.row, 25);
  PrintText(m, "FG");  // the next character wraps and scrolls
  EXPECT_EQ(Row(m, 24).substr(75), "ABCDE");
  EXPECT_EQ(Row(m, 25).substr(0, 3), "FG ");
  // Column 11 lies past the FG, so this cell was blanked by the scroll: 0x1E is background 1 in
  // the high four bits and foreground 14 in the low four.
  EXPECT_EQ(CellAttribute(m.video[24 * kColumns + 10]), 0x1E);  // the new row in the current colours
  EXPECT_EQ(m.console.column, 3);
  PrintLine(m, "");
  EXPECT_EQ(Row(m, 24).substr(0, 2), "FG");
  LocateCursor(m, 1, 79);
  PrintLine(m, "XY");  // a full row and a line break advance one row, not two
  EXPECT_EQ(m.console.row, 2);
  EXPECT_EQ(m.console.column, 1);
}

TEST(Console, ControlCharacters) {
  Machine m = MakeTestMachine();
  LocateCursor(m, 3, 1);
  // The tab takes the cursor from column 2 to column 9, where b lands; the carriage return alone
  // also moves down a row, so c opens row 4.
  PrintText(m, "a\tb\rc");
  EXPECT_EQ(Row(m, 3).substr(0, 10), "a       b ");
  EXPECT_EQ(Row(m, 4).substr(0, 1), "c");
}

TEST(Console, RefusedValues) {
  struct Case {
    const char* name;
    void (*call)(Machine&);
  };
  const Case cases[] = {
      {"row 0", [](Machine& m) { LocateCursor(m, 0, 1); }},
      {"row 26", [](Machine& m) { LocateCursor(m, 26, 1); }},
      {"column 81", [](Machine& m) { LocateCursor(m, 1, 81); }},
      {"foreground 32", [](Machine& m) { SetColor(m, 32); }},
      {"foreground -1", [](Machine& m) { SetColor(m, -1); }},
      {"background 16", [](Machine& m) { SetColor(m, 1, 16); }},
      {"border 16", [](Machine& m) { SetColor(m, 1, 0, 16); }},
      {"tone 20 Hz", [](Machine& m) { PlayTone(m, 20, 1); }},
  };
  for (const Case& c : cases) {
    Machine m = MakeTestMachine();
    EXPECT_THROW(c.call(m), FatalError) << c.name;
  }
  Machine m = MakeTestMachine();
  SetColor(m, 31, 9, 4);  // a background of 8-15 is taken as 0-7
  EXPECT_EQ(m.console.background, 1);
  // 31 is colour 15 plus 16 for blinking, which becomes the top bit: 0x80 + 0x10 + 0x0F = 0x9F.
  EXPECT_EQ(ColorAttribute(31, 1), 0x9F);
  LocateCursor(m, 25, 80);
  EXPECT_EQ(m.console.row, 25);
}

TEST(Console, ClearScreen) {
  Machine m = MakeTestMachine();
  SetColor(m, 7, 4);
  LocateCursor(m, 10, 10);
  ClearScreen(m);
  EXPECT_EQ(m.video[0], MakeCell(' ', 0x47));
  EXPECT_EQ(m.video[kScreenCells - 1], MakeCell(' ', 0x47));
  EXPECT_EQ(m.console.row, 1);
  EXPECT_EQ(m.console.column, 1);
}

TEST(Keyboard, BufferAndKeyStrings) {
  Machine m = MakeTestMachine();
  EXPECT_EQ(ReadKey(m), "");
  PushKey(m, {'a', 0x1E});
  PushKey(m, {0, 72});
  PushKey(m, {27, 1});
  EXPECT_EQ(ReadKey(m), "a");
  // A key without a character reads as a zero byte and its scan code, 72 being H. The length is
  // given because the literal would otherwise end at the zero.
  EXPECT_EQ(ReadKey(m), std::string("\0H", 2));
  EXPECT_EQ(ReadKey(m), "\x1b");
  for (int i = 0; i < 20; ++i) PushKey(m, {static_cast<uint8_t>('A' + i), 0});
  EXPECT_EQ(m.keyboard.count, 15u);  // a full buffer drops keys
  EXPECT_EQ(ReadKey(m), "A");
  FlushKeys(m);
  EXPECT_TRUE(KeyboardEmpty(m));
}

TEST(Mouse, DriverCounterAndButtons) {
  Machine m = MakeTestMachine();
  EXPECT_EQ(MouseReset(m), -1);
  EXPECT_EQ(m.mouse.visibility, -1);
  MouseShow(m);
  MouseShow(m);  // shows never raise the counter above 0
  EXPECT_EQ(m.mouse.visibility, 0);
  // Hides do nest: the counter goes 0, -1, -2, and a single show brings it back only to -1, still
  // hidden.
  MouseHide(m);
  MouseHide(m);
  MouseShow(m);
  EXPECT_EQ(m.mouse.visibility, -1);
  MouseMoveTo(m, 40, 10);
  ApplyInput(m, {InputEvent{InputKind::MouseClick, 0, 0, 5}});
  int x, y, b;
  MouseState(m, x, y, b);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(b, 5);
  MouseState(m, x, y, b);  // a click is held for one poll
  EXPECT_EQ(b, 0);

  Machine none = MakeTestMachine();
  none.mouse.installed = false;
  EXPECT_EQ(MouseReset(none), 0);
  ApplyInput(none, {InputEvent{InputKind::MouseClick, 0, 0, 1}});
  MouseMoveTo(none, 80, 80);
  // x and y still hold 40 and 10 from above, so the sum of 0 also shows that MouseState overwrites
  // them when no driver is installed.
  MouseState(none, x, y, b);
  EXPECT_EQ(x + y + b, 0);
}

}  // namespace
}  // namespace textshow
