// Cutting each command's arguments out of its line by column.
#include "engine/arguments.h"

#include "engine/dispatcher.h"
#include "engine/line_cut.h"
#include "engine/numbers.h"

namespace textshow {

namespace {

using namespace commands;

// Kept: the quoted text of BPRNT, PRINT, CRAWL, STYPE (from column 8) and
// TYPE (from column 7) is cut by position: the line's last character, the
// closing quote, is dropped, and nothing checks that the quotes are there.
std::string QuotedText(const std::string& line, int start) {
  return Mid(line, start, static_cast<int>(line.size()) - start);
}

// Kept: row and column as AT and BAT read them: the row from exactly the
// two characters before the first comma (a three-character row loses its
// first character), the column from everything after the comma.
void ReadPosition(const std::string& line, CommandArguments& a) {
  int p = Instr(line, ',');
  int16_t r = ReadNumber(Mid(line, p - 2, 2));
  int16_t c = ReadNumber(Mid(line, p + 1));
  a.numbers[0] = r;
  a.numbers[1] = c;
  a.count = 2;
}

// The comma-separated numbers of BOX and PAINT: field 1 from `start` to
// the first comma, each next field to the next comma, the last one to the
// end of the line. Fewer commas than fields - 1 make a cut impossible.
void ReadFields(const std::string& line, int start, int fields, CommandArguments& a) {
  std::array<int, 6> commas{};
  int p = 0;
  for (int i = 0; i < fields - 1; ++i) {
    p = Instr(p + 1, line, ',');
    commas[static_cast<size_t>(i)] = p;
  }
  int from = start;
  for (int i = 0; i < fields - 1; ++i) {
    a.numbers[static_cast<size_t>(i)] = ReadNumber(Mid(line, from, commas[static_cast<size_t>(i)] - from));
    from = commas[static_cast<size_t>(i)] + 1;
  }
  a.numbers[static_cast<size_t>(fields - 1)] = ReadNumber(Mid(line, from));
  a.count = fields;
}

void OneNumber(int16_t n, CommandArguments& a) {
  a.numbers[0] = n;
  a.count = 1;
}

// LOAD and SHOW: the name before the first blank of the rest from column
// 6, the effect after it.
void NameAndEffect(const std::string& line, CommandArguments& a) {
  std::string rest = Mid(line, 6);
  int blank = Instr(rest, ' ');
  if (blank == 0) {
    a.hasBlank = false;
    return;
  }
  a.text = Mid(rest, 1, blank - 1);
  OneNumber(ReadNumber(Mid(rest, blank + 1)), a);
}

void ReadColor(const std::string& line, CommandArguments& a) {
  int p = Instr(line, ',');
  if (p == 0) {
    // One number: a whole attribute byte, blink bit, background, foreground.
    // Kept: the blink bit makes foreground 16-31 (COLOR 139 sets 27 on 0).
    int32_t n = RoundToLong(ReadValue(Mid(line, 7)));
    a.numbers[0] = static_cast<int16_t>((n & 128) ? (n & 15) + 16 : (n & 15));
    a.numbers[1] = static_cast<int16_t>((n & 112) / 16);
  } else {
    // Kept: the foreground from exactly the two characters before the
    // comma, with no masking (COLOR 31,1 sets foreground 31).
    int16_t f = ReadNumber(Mid(line, p - 2, 2));
    int16_t b = ReadNumber(Mid(line, p + 1));
    a.numbers[0] = f;
    a.numbers[1] = b;
  }
  a.count = 2;
}

void ReadCrawlWindow(const std::string& line, CommandArguments& a) {
  int p1 = Instr(line, ',');
  int p2 = Instr(p1 + 1, line, ',');
  int p3 = Instr(p2 + 1, line, ',');
  // Kept: the lengths reach past the next comma, where the number reader
  // stops anyway.
  a.numbers[0] = ReadNumber(Mid(line, 7, p1 - 1));
  a.numbers[1] = ReadNumber(Mid(line, p1 + 1, p2 - 1));
  a.numbers[2] = ReadNumber(Mid(line, p2 + 1, p3 - 1));
  a.numbers[3] = ReadNumber(Mid(line, p3 + 1));
  a.count = 4;
}

}  // namespace

CommandArguments CutArguments(int command, const std::string& line) {
  CommandArguments a;
  switch (static_cast<Command>(command)) {
    case kOpen:
      a.text = Mid(line, 6);
      break;
    case kLoad:
    case kShow:
      NameAndEffect(line, a);
      break;
    case kBox:
      ReadFields(line, 5, 6, a);
      break;
    case kPaint:
      ReadFields(line, 7, 4, a);
      break;
    case kColor:
      ReadColor(line, a);
      break;
    case kAt:
    case kBat:
      ReadPosition(line, a);
      break;
    case kBchr:
    case kBwid:
    case kBcol:
    case kClr:
      OneNumber(ReadNumber(Mid(line, 5)), a);
      break;
    case kSleep:
      OneNumber(ReadNumber(Mid(line, 7)), a);
      break;
    case kFxdelay:
    case kBorder:
      OneNumber(ReadNumber(Mid(line, 8)), a);
      break;
    case kShake:
      // Kept: only the two characters at columns 7 and 8: SHAKE 123 reads 12.
      OneNumber(ReadNumber(Mid(line, 7, 2)), a);
      break;
    case kSound:
      // Kept: SOUND 5 plays effect 10: the value plus 5, halves to even.
      OneNumber(RoundToInteger(ReadValue(Mid(line, 6)) + 5), a);
      break;
    case kSbplay:
      a.text = Mid(line, 8);
      break;
    case kPlay:
      a.text = Mid(line, 6);
      break;
    case kXplay: {
      int p = Instr(line, ',');
      a.text = Mid(line, 7, p - 7);
      OneNumber(ReadNumber(Mid(line, p + 1)), a);
      break;
    }
    case kBprnt:
    case kPrint:
    case kCrawl:
    case kStype:
      a.text = QuotedText(line, 8);
      break;
    case kType:
      a.text = QuotedText(line, 7);
      break;
    case kCrwlat:
      ReadCrawlWindow(line, a);
      break;
    case kRun:
      a.text = Mid(line, 4);
      break;
    default:
      break;
  }
  return a;
}

}  // namespace textshow
