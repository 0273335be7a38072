// The number reader: forms, skipping, rounding and range.
#include <gtest/gtest.h>

#include "console/errors.h"
#include "engine/numbers.h"

namespace textshow {
namespace {

TEST(ReadNumber, FormsAndRounding) {
  struct Case {
    const char* text;
    int expected;
  };
  // Blanks, tabs and line feeds are skipped even between digits, so "1 2" gives 12. Reading ends
  // at the first character that does not fit, and what came before it counts: "12abc" is 12, "1E"
  // is 1, "abc" is 0. Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4.
  const Case cases[] = {
      {"5", 5},        {"  -3", -3},     {"+7", 7},       {"1 2", 12},     {"\t4\n2", 42},
      {"2.5", 2},      {"3.5", 4},       {"7.5", 8},      {"-2.5", -2},    {".5", 0},
      {"1.5", 2},      {"7.6", 8},       {"0.4", 0},      {"12abc", 12},   {"abc", 0},
      {"", 0},         {"-", 0},         {".", 0},        {"--5", 0},      {"1,2", 1},
      {"&H1F", 31},    {"&h1f", 31},     {"&HFFFF", -1},  {"&O17", 15},    {"&17", 15},
      {"&HZ", 0},      {"&", 0},         {"&89", 0},      {"1E2", 100},    {"2.5D1", 25},
      {"1E", 1},       {"32767", 32767}, {"-32768", -32768}, {"32767.4", 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST(ReadValue, KeepsFractions) {
  EXPECT_DOUBLE_EQ(ReadValue(".1"), 0.1);
  EXPECT_DOUBLE_EQ(ReadValue(" - 1 . 25"), -1.25);
  // One digit more than FFFF widens the number instead of wrapping it, while eight F digits are -1
  // again.
  EXPECT_DOUBLE_EQ(ReadValue("&H10000"), 65536.0);
  EXPECT_DOUBLE_EQ(ReadValue("&HFFFFFFFF"), -1.0);
}

TEST(ReadNumber, OutOfRangeIsOverflow) {
  // Range counts after rounding: 32767.4 passes above, 32767.5 would become 32768.
  for (const char* text : {"32768", "-32769", "32767.5", "1E400", "&H100000000", "99999999999"}) {
    try {
      ReadNumber(text);
      ADD_FAILURE() << "no error for \"" << text << "\"";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.text, "Overflow") << text;
    }
  }
}

}  // namespace
}  // namespace textshow
