// Position-based cutting of script lines.
#include "engine/line_cut.h"

#include "console/errors.h"

namespace textshow {

std::string Mid(std::string_view text, int start, int length) {
  if (start < 1 || length < 0) Fatal(kIllegalFunctionCall);
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return "";
  // substr cuts the length down to what is left, so a length past the end gives the rest:
  // Mid("ABCDE", 4, 9) is "DE".
  return std::string(text.substr(from, static_cast<size_t>(length)));
}

std::string Mid(std::string_view text, int start) {
  if (start < 1) Fatal(kIllegalFunctionCall);
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return "";
  return std::string(text.substr(from));
}

int Instr(int start, std::string_view text, char ch) {
  if (start < 1) Fatal(kIllegalFunctionCall);
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return 0;
  size_t p = text.find(ch, from);
  // find counts from 0, positions from 1; the added 1 leaves 0 free to mean "none".
  return p == std::string_view::npos ? 0 : static_cast<int>(p + 1);
}

// A text shorter than the word is compared whole and so differs; an empty word matches every text.
bool StartsWith(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

}  // namespace textshow
