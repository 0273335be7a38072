// Cutting arguments out of a script line by position, with the rules of
// the BASIC string functions the player was written with: a start below 1
// or a negative length is the fatal error "Illegal function call"; a start
// past the end gives the empty text. Positions count from 1.
#pragma once

#include <string>
#include <string_view>

namespace textshow {

// The text from position start with at most length characters.
std::string Mid(std::string_view text, int start, int length);

// The rest of the text from position start.
std::string Mid(std::string_view text, int start);

// The position of the first ch at or after position start, 0 when there is
// none (start past the end gives 0).
int Instr(int start, std::string_view text, char ch);
inline int Instr(std::string_view text, char ch) { return Instr(1, text, ch); }

// Whether the text begins with the word (compared exactly, blanks included).
bool StartsWith(std::string_view text, std::string_view word);

}  // namespace textshow
