// The number reader: decimal, hexadecimal and octal forms.
#include "engine/numbers.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/errors.h"

namespace textshow {

namespace {

bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The characters of the text without the ones the reader skips.
struct Reader {
  std::string_view text;
  size_t pos = 0;
  // Moves pos past skipped characters, so "1 2" reads as 12. Next relies on this: it must follow a
  // Peek, or it may step over a blank instead of the character seen. The end gives -1, which no
  // digit or letter test accepts; the unsigned cast keeps byte 255 distinct from it.
  int Peek() {
    while (pos < text.size() && Skipped(text[pos])) ++pos;
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : -1;
  }
  void Next() { ++pos; }
};

int Upper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

double RadixValue(Reader& r, int radix) {
  uint64_t value = 0;
  while (true) {
    int c = Upper(r.Peek());
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (radix == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || digit >= radix) break;
    value = value * radix + digit;
    // Tested after each digit, so value stays within 32 bits before the next multiplication and
    // the 64-bit product cannot wrap.
    if (value > 0xFFFFFFFFull) Fatal(kOverflow);
    r.Next();
  }
  // The sign depends on the size of the value, not the digits written: &H8000 is -32768, &H10000
  // is 65536.
  if (value <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

double ReadValue(std::string_view text) {
  Reader r{text};
  int c = r.Peek();
  if (c == '&') {
    r.Next();
    int kind = Upper(r.Peek());
    if (kind == 'H') {
      r.Next();
      return RadixValue(r, 16);
    }
    if (kind == 'O') {
      r.Next();
      return RadixValue(r, 8);
    }
    // The digit is only peeked at, so RadixValue still reads it: &17 gives 15, while &8 stops at
    // once and gives 0.
    if (kind >= '0' && kind <= '9') return RadixValue(r, 8);
    return 0;
  }
  std::string number;
  if (c == '+' || c == '-') {
    if (c == '-') number += '-';
    r.Next();
  }
  bool digits = false;
  while ((c = r.Peek()) >= '0' && c <= '9') {
    number += static_cast<char>(c);
    digits = true;
    r.Next();
  }
  if (r.Peek() == '.') {
    number += '.';
    r.Next();
    while ((c = r.Peek()) >= '0' && c <= '9') {
      number += static_cast<char>(c);
      digits = true;
      r.Next();
    }
  }
  if (!digits) return 0;
  c = Upper(r.Peek());
  if (c == 'E' || c == 'D') {
    // strtod knows no D exponent, so both letters become e: 1D3 is converted as 1e3.
    std::string exponent = "e";
    r.Next();
    c = r.Peek();
    if (c == '+' || c == '-') {
      exponent += static_cast<char>(c);
      r.Next();
    }
    bool expDigits = false;
    while ((c = r.Peek()) >= '0' && c <= '9') {
      if (exponent.size() < 12) exponent += static_cast<char>(c);
      expDigits = true;
      r.Next();
    }
    // An E or D without digits after it is dropped: "5E" gives 5.
    if (expDigits) number += exponent;
  }
  double value = std::strtod(number.c_str(), nullptr);
  // strtod returns infinity for a number such as 1E999.
  if (!std::isfinite(value)) Fatal(kOverflow);
  return value;
}

int16_t RoundToInteger(double value) {
  // Kept: halves round to the even neighbour (SOUND 2.5 and SOUND 3.5 both
  // play effect 8), as the default rounding mode does.
  double rounded = std::nearbyint(value);
  // The range is tested after rounding: 32767.5 becomes 32768 and overflows, -32768.5 becomes
  // -32768 and passes.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) Fatal(kOverflow);
  return static_cast<int16_t>(rounded);
}

int32_t RoundToLong(double value) {
  double rounded = std::nearbyint(value);
  // RunDelay's float sum can reach infinity; it fails here, before a cast that would be undefined.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) Fatal(kOverflow);
  return static_cast<int32_t>(rounded);
}

int16_t ReadNumber(std::string_view text) { return RoundToInteger(ReadValue(text)); }

}  // namespace textshow
