// The dispatcher: the order and letters of the command tests, and the
// settings commands with their argument cutting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "console/errors.h"
#include "engine/dispatcher.h"
#include "engine/show.h"
#include "test_support.h"

namespace textshow {
namespace {

// The position in this list is both the argument of CommandAt and the result of MatchCommand. No
// word here begins another, so each full word can match only its own entry.
TEST(MatchCommand, EveryWordInOrder) {
  const char* words[] = {"INPUT", "WAIT",   "OPEN",   "LOAD",    "SHOW",  "BOX",   "SHADOW ON", "SHADOW OFF",
                         "MOUSE ON", "MOUSE OFF", "DOLOOP", "COLOR", "AT", "CLS", "BAT", "BCHR", "SOUND",
                         "SBPLAY", "PLAY",  "XPLAY",  "BWID",    "BCOL",  "BPRNT", "PRINT", "PAUSE",  "DELAY",
                         "SLEEP",  "FXDELAY", "SHAKE", "CLR",    "RETURN", "PAINT", "STOP", "BORDER", "GOTO",
                         "RUN",    "CRWLAT", "CRAWL", "TYPE",    "STYPE"};
  // The bound is written out rather than taken from the array: a new command needs its word at the
  // same position here and a higher bound.
  for (int i = 0; i < 40; ++i) {
    EXPECT_STREQ(CommandAt(i).word, words[i]) << "test " << i + 1;
    EXPECT_EQ(MatchCommand(words[i]), i) << words[i];
  }
}

// A command is recognised when the line starts with its word, letter case included, whatever
// follows. So RUNNER runs RUN, while a leading blank, a lowercase word or a cut-off one such as
// RET gives -1.
TEST(MatchCommand, LeadingCharactersOnly) {
  struct Case {
    const char* line;
    const char* word;  // nullptr: no command
  };
  const Case cases[] = {
      {"MOUSE OFF", "MOUSE OFF"},       {"MOUSE ONX", "MOUSE ON"},   {"ATTACH 3,4", "AT"},
      {"RUNNER", "RUN"},                {" PRINT \"X\"", nullptr},   {"RET", nullptr},
      {"SHADOW OFFICE", "SHADOW OFF"},  {"SHADOW", nullptr},         {"XPLAY A,1", "XPLAY"},
      {"STYPE \"A\"", "STYPE"},         {"TYPE \"A\"", "TYPE"},      {"CRAWL \"A\"", "CRAWL"},
      {"CRWLAT 1,2,3,4", "CRWLAT"},     {"' comment", nullptr},      {"", nullptr},
      {"IF 1 GOTO :A", nullptr},        {"LOOP 3", nullptr},         {"BATCH", "BAT"},
      {"print \"x\"", nullptr},
  };
  for (const Case& c : cases) {
    int i = MatchCommand(c.line);
    if (c.word == nullptr) {
      EXPECT_EQ(i, -1) << c.line;
    } else {
      // Stops the test here, because -1 is no position to look up with CommandAt.
      ASSERT_NE(i, -1) << c.line;
      EXPECT_STREQ(CommandAt(i).word, c.word) << c.line;
    }
  }
}

// A player with a freshly reset machine for the tests below. Settings and console persist between
// calls of Run on one object, so a test can check how one line acts after another.
struct Dispatch {
  std::unique_ptr<Show> show = std::make_unique<Show>();
  Dispatch() { ResetMachine(show->machine); }
  // DispatchLine takes no text of its own; the line reaches it through currentLine, which must be
  // set first.
  void Run(const std::string& line) {
    show->currentLine = line;
    DispatchLine(*show);
  }
  PlayerSettings& s() { return show->settings; }
};

TEST(Dispatch, SettingsCommands) {
  struct Case {
    const char* line;
    int16_t PlayerSettings::*field;
    int expected;
  };
  // COLOR with one number splits it as a screen attribute: 139 is 128 + 11, so the foreground is
  // 11 plus 16 for the high bit, 27, and the background is 0. With a comma both numbers are taken
  // as they stand, so 31,1 keeps foreground 31. AT reads its row from the two characters before
  // the comma, which turns 123 into 23.
  const Case cases[] = {
      {"COLOR 139", &PlayerSettings::foreground, 27},
      {"COLOR 139", &PlayerSettings::background, 0},
      {"COLOR 31", &PlayerSettings::foreground, 15},
      {"COLOR 31", &PlayerSettings::background, 1},
      {"COLOR 31,1", &PlayerSettings::foreground, 31},
      {"COLOR 31,1", &PlayerSettings::background, 1},
      {"COLOR 15,4", &PlayerSettings::foreground, 15},
      {"COLOR  15,4", &PlayerSettings::foreground, 15},
      {"COLOR  15,4", &PlayerSettings::background, 4},
      {"COLOR 5,2", &PlayerSettings::foreground, 5},
      {"AT 12,40", &PlayerSettings::atRow, 12},
      {"AT 12,40", &PlayerSettings::atColumn, 40},
      {"AT 8 ,30", &PlayerSettings::atRow, 8},
      {"AT8,30", &PlayerSettings::atRow, 0},  // the two characters are "T8"
      {"AT 123,5", &PlayerSettings::atRow, 23},
      {"ATTACH 3,4", &PlayerSettings::atColumn, 4},
      {"BAT 0,0", &PlayerSettings::bannerRow, 0},
      {"BAT 5,17", &PlayerSettings::bannerColumn, 17},
      {"BCHR 219", &PlayerSettings::bannerChar, 219},
      {"BWID 2", &PlayerSettings::bannerWidth, 2},
      {"BCOL 14", &PlayerSettings::bannerColor, 14},
      {"FXDELAY 7", &PlayerSettings::effectDelay, 7},
      {"SHADOW ON", &PlayerSettings::shadow, 8},
      {"MOUSE OFF", &PlayerSettings::mouseEnabled, 0},
      {"MOUSE ON", &PlayerSettings::mouseEnabled, -1},
      {"CRWLAT 24,9,75,22", &PlayerSettings::crawlRow, 24},
      {"CRWLAT 24,9,75,22", &PlayerSettings::crawlLeft, 9},
      {"CRWLAT 24,9,75,22", &PlayerSettings::crawlRight, 75},
      {"CRWLAT 24,9,75,22", &PlayerSettings::crawlSeconds, 22},
  };
  for (const Case& c : cases) {
    Dispatch d;
    // 5 is neither the 0 of MOUSE OFF nor the -1 of MOUSE ON, so both cases pass only if the
    // command wrote the field.
    d.s().mouseEnabled = 5;
    d.Run(c.line);
    EXPECT_EQ(d.s().*c.field, c.expected) << c.line;
  }
}

// COLOR keeps its result in two places, the player's settings and the console; this covers the
// console, with the one-number form and then the form with a comma.
TEST(Dispatch, ColorSetsTheConsole) {
  Dispatch d;
  d.Run("COLOR 139");
  EXPECT_EQ(d.show->machine.console.foreground, 27);
  EXPECT_EQ(d.show->machine.console.background, 0);
  d.Run("COLOR 14,1");
  EXPECT_EQ(d.show->machine.console.foreground, 14);
  EXPECT_EQ(d.show->machine.console.background, 1);
}

TEST(Dispatch, ShadowOffAfterOn) {
  Dispatch d;
  d.Run("SHADOW ON");
  d.Run("SHADOW OFF");
  EXPECT_EQ(d.s().shadow, 0);
}

// The lines fail for different reasons: a missing comma or closing quote, too few numbers, or a
// colour out of range. Foreground 32 is refused although 31 is valid, and so is background 16.
TEST(Dispatch, ImpossibleCutsAreIllegalFunctionCalls) {
  const char* lines[] = {
      "AT 12",      "BAT 5",          "XPLAY TUNE.MUS",  "CRWLAT 24,9,75", "PRINT \"x",  "PRINT",
      "BPRNT \"",   "TYPE \"",        "STYPE",           "CRAWL \"",     "BOX 1,2,3,4,5", "PAINT 1,1,5",
      "COLOR 32,0", "COLOR -1,0",     "COLOR 15,16",     "BOX,1,2,3,4,5,6",
  };
  for (const char* line : lines) {
    Dispatch d;
    try {
      d.Run(line);
      // Reached only when Run returns without throwing.
      ADD_FAILURE() << "no error for " << line;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.text, "Illegal function call") << line;
    }
  }
}

// Most of these match no command word. RETURN and SHOW do match, yet here they too must leave the
// screen and the settings as they were.
TEST(Dispatch, LinesThatRunNothing) {
  const char* lines[] = {"' a comment", "", "  PRINT \"indented\"", "IF 1 GOTO :X", "LOOP 5", "RETURN :MENU",
                         "RET", "SHOW LOGO 1", "MISSPELT 1,2"};
  for (const char* line : lines) {
    Dispatch d;
    Machine before = d.show->machine;
    PlayerSettings settingsBefore = d.s();
    d.Run(line);
    EXPECT_EQ(d.show->machine.video, before.video) << line;
    // Comparing the bytes covers each setting, later additions included, without naming them; it
    // relies on PlayerSettings holding plain values.
    EXPECT_EQ(std::memcmp(&settingsBefore, &d.s(), sizeof(PlayerSettings)), 0) << line;
  }
}

}  // namespace
}  // namespace textshow
