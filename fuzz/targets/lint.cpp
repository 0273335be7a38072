// Fuzz target: the script linter, the input as a script with the fuzzed
// show's folder (the demo's files and those of fuzz_files.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "authoring/lint.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  textshow::LintInput input;
  input.script.assign(data, data + size);
  input.files.memory = textshow::fuzz::ShowFolder();
  textshow::LintScript(input);
  return 0;
}
