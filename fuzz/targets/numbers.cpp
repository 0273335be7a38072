// Fuzz target: the number reader with its rounding, the line cuts the
// commands use, and the folding of script lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/errors.h"
#include "engine/line_cut.h"
#include "engine/numbers.h"
#include "engine/script_source.h"

namespace {

// Runs one step; a fatal error is one of its answers ("Overflow", "Illegal
// function call"), anything else thrown is a finding.
template <typename Step>
void Try(Step step) {
  try {
    step();
  } catch (const textshow::FatalError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace textshow;
  std::string text(reinterpret_cast<const char*>(data), size);
  Try([&] { ReadValue(text); });
  Try([&] { ReadNumber(text); });
  Try([&] { RoundToLong(ReadValue(text)); });
  std::string folded = FoldLine(text);
  // The cuts as the commands make them: the fields around the commas, the
  // two characters before the first comma.
  int p1 = Instr(folded, ',');
  int p2 = Instr(p1 + 1, folded, ',');
  StartsWith(folded, "GOTO");
  Try([&] { ReadNumber(Mid(folded, p1 + 1, p2 - p1 - 1)); });
  Try([&] { ReadNumber(Mid(folded, p1 - 2, 2)); });
  Try([&] { ReadNumber(Mid(folded, p2 + 1)); });
  return 0;
}
