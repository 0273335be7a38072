// The window's question before a RUN command runs, without a display: the
// box drawn over the page and the keys that answer it.
#include <gtest/gtest.h>

#include <string>

#include "frontends/window.h"

namespace textshow {
namespace {

uint8_t CharAt(const Frame& f, int row, int column) {
  return static_cast<uint8_t>(f.cells[static_cast<size_t>(row * kFrameColumns + column)] & 0xFF);
}

uint8_t AttrAt(const Frame& f, int row, int column) {
  return static_cast<uint8_t>(f.cells[static_cast<size_t>(row * kFrameColumns + column)] >> 8);
}

std::string RowText(const Frame& f, int row) {
  std::string s;
  for (int c = 0; c < kFrameColumns; ++c) s += static_cast<char>(CharAt(f, row, c));
  return s;
}

// The whole screen as text, rows joined with '\n'.
std::string ScreenText(const Frame& f) {
  std::string s;
  for (int r = 0; r < kFrameRows; ++r) s += RowText(f, r) + "\n";
  return s;
}

// The rows the box covers: those whose column 3 (0-based 2) holds its
// frame, from the top corner to the bottom one.
void BoxRows(const Frame& f, int& top, int& bottom) {
  top = bottom = -1;
  for (int r = 0; r < kFrameRows; ++r) {
    if (CharAt(f, r, 2) == 0xC9 && top < 0) top = r;
    if (CharAt(f, r, 2) == 0xC8) bottom = r;
  }
}

// A page of the same cell everywhere, with the cursor, the pointer and a
// border, so that what the question changes shows.
Frame TestPage() {
  Frame page;
  page.cells.fill(0x4E41);  // 'A', yellow on red
  page.cursorVisible = true;
  page.cursorRow = 12;
  page.cursorColumn = 40;
  page.mouseVisible = true;
  page.mouseX = 40;
  page.mouseY = 8;
  page.border = 5;
  return page;
}

TEST(RunQuestion, BoxOverThePageHoldsTheCommandAndTheAnswers) {
  const Frame page = TestPage();
  struct Case {
    const char* name;
    std::string command;
    int commandLines;  // lines the command takes in the box
  };
  const std::string full(72 * 14, 'x');
  const Case cases[] = {
      {"a short command", " \"touch\" MADE.TXT", 1},
      {"an empty command", "", 1},
      {"one byte over a line", std::string(73, 'y'), 2},
      {"as long as the box holds", full, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame q = RunQuestionFrame(page, c.command);
    int top = 0, bottom = 0;
    BoxRows(q, top, bottom);
    ASSERT_GE(top, 0) << ScreenText(q);
    ASSERT_EQ(bottom - top + 1, c.commandLines + 8) << ScreenText(q);
    EXPECT_EQ(top, (kFrameRows - (c.commandLines + 8)) / 2);
    EXPECT_EQ(CharAt(q, top, 77), 0xBB);
    EXPECT_EQ(CharAt(q, bottom, 77), 0xBC);
    EXPECT_EQ(RowText(q, top + 2).substr(4, 34), "The show asks to run this command:");
    EXPECT_EQ(RowText(q, bottom - 2).substr(4, 39), "R run   A always for this show   S skip");
    // The command, 72 characters a line, in its own colour.
    std::string shown;
    for (int i = 0; i < c.commandLines; ++i) shown += RowText(q, top + 4 + i).substr(4, 72);
    EXPECT_EQ(shown.substr(0, c.command.size()), c.command);
    EXPECT_EQ(shown.find_first_not_of(' ', c.command.size()), std::string::npos) << shown;
    if (!c.command.empty()) {
      EXPECT_EQ(AttrAt(q, top + 4, 4), 0x1E);
    }
    // Outside the box the page is as it was; the pointer and border stay,
    // the text cursor goes.
    for (int r = 0; r < kFrameRows; ++r)
      for (int col = 0; col < kFrameColumns; ++col)
        if (r < top || r > bottom || col < 2 || col > 77) {
          ASSERT_EQ(q.cells[static_cast<size_t>(r * 80 + col)], page.cells[static_cast<size_t>(r * 80 + col)])
              << "row " << r << " column " << col;
        }
    EXPECT_FALSE(q.cursorVisible);
    EXPECT_TRUE(q.mouseVisible);
    EXPECT_EQ(q.mouseX, page.mouseX);
    EXPECT_EQ(q.border, page.border);
  }
}

TEST(RunQuestion, ColoursForColourAndMonochromeDisplays) {
  struct Case {
    bool mono;
    uint8_t box, command;
  };
  for (const Case& c : {Case{false, 0x1F, 0x1E}, Case{true, 0x07, 0x0F}}) {
    SCOPED_TRACE(c.mono ? "mono" : "colour");
    Frame page = TestPage();
    page.mono = c.mono;
    Frame q = RunQuestionFrame(page, "ls");
    int top = 0, bottom = 0;
    BoxRows(q, top, bottom);
    ASSERT_GE(top, 0);
    EXPECT_EQ(AttrAt(q, top, 2), c.box);
    EXPECT_EQ(AttrAt(q, top + 2, 4), c.box);
    EXPECT_EQ(AttrAt(q, top + 4, 4), c.command);
    EXPECT_EQ(AttrAt(q, bottom - 2, 4), c.box);
    EXPECT_EQ(q.mono, c.mono);
  }
}

TEST(RunQuestion, EveryByteOfTheCommandIsAGlyph) {
  std::string command;
  for (int b = 0; b < 256; ++b) command += static_cast<char>(b);
  Frame q = RunQuestionFrame(TestPage(), command);
  int top = 0, bottom = 0;
  BoxRows(q, top, bottom);
  ASSERT_GE(top, 0);
  // 256 bytes: 4 lines, each byte in its own cell, control bytes too.
  ASSERT_EQ(bottom - top + 1, 4 + 8);
  for (int b = 0; b < 256; ++b)
    ASSERT_EQ(CharAt(q, top + 4 + b / 72, 4 + b % 72), b) << "byte " << b;
}

TEST(RunQuestion, ATooLongCommandSaysHowMuchIsNotShown) {
  const Frame page = TestPage();
  struct Case {
    size_t length;
    const char* note;
  };
  const Case cases[] = {
      {72 * 14 + 1, "... and 73 more characters not shown"},
      {100000, "... and 99064 more characters not shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string command(c.length, 'z');
    Frame q = RunQuestionFrame(page, command);
    int top = 0, bottom = 0;
    BoxRows(q, top, bottom);
    ASSERT_EQ(top, 1) << ScreenText(q);
    ASSERT_EQ(bottom, 22) << ScreenText(q);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(RowText(q, top + 4 + i).substr(4, 72), std::string(72, 'z')) << i;
    std::string last = RowText(q, top + 4 + 13).substr(4, 72);
    EXPECT_EQ(last.substr(0, std::string(c.note).size()), c.note);
    EXPECT_EQ(AttrAt(q, top + 4 + 13, 4), 0x1F) << "the note is not in the command's colour";
  }
}

TEST(RunQuestion, OnlyTheLettersAndEscAnswer) {
  auto key = [](uint8_t ascii, uint8_t scan) {
    InputEvent e;
    e.kind = InputKind::Key;
    e.ascii = ascii;
    e.scan = scan;
    return e;
  };
  struct Case {
    const char* name;
    InputEvent event;
    std::optional<RunAnswer> answer;
  };
  InputEvent click;
  click.kind = InputKind::MouseClick;
  click.buttons = 2;
  InputEvent move;
  move.kind = InputKind::MouseMove;
  move.x = 'r';
  const Case cases[] = {
      {"r", key('r', 0), RunAnswer::Run},
      {"R", key('R', 0), RunAnswer::Run},
      {"a", key('a', 0), RunAnswer::Always},
      {"A", key('A', 0), RunAnswer::Always},
      {"s", key('s', 0), RunAnswer::Skip},
      {"S", key('S', 0), RunAnswer::Skip},
      {"ESC", key(27, 1), RunAnswer::Skip},
      {"Enter", key(13, 0x1C), std::nullopt},
      {"Space", key(32, 0x39), std::nullopt},
      {"Right", key(0, 77), std::nullopt},
      {"PgDn", key(0, 81), std::nullopt},
      {"Ctrl+R", key(18, 0x13), std::nullopt},
      {"y", key('y', 0), std::nullopt},
      {"a click", click, std::nullopt},
      {"a move", move, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunAnswerForKey(c.event), c.answer);
  }
}

}  // namespace
}  // namespace textshow
