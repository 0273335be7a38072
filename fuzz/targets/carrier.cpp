// Fuzz target: the carrier: its MZ header giving the script's start, every
// line read to the end, the label index, and jumps to each label found.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/errors.h"
#include "engine/script_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  textshow::ScriptSource s;
  std::string error;
  try {
    if (!textshow::OpenScriptBytes(s, std::vector<uint8_t>(data, data + size), false, error)) return 0;
    size_t lines = 0;
    while (!textshow::AtScriptEnd(s) && lines < 100000) {
      textshow::ReadScriptLine(s);
      ++lines;
    }
    const textshow::LabelIndex& index = textshow::ScriptLabels(s);
    for (size_t i = 0; i < index.labels.size() && i < 64; ++i) {
      textshow::ScriptHasLabel(s, *index.labels[i].text);
      textshow::SeekAfterLabel(s, i);
      if (!textshow::AtScriptEnd(s)) textshow::ReadScriptLine(s);
    }
    textshow::SeekToScriptEnd(s);
  } catch (const textshow::FatalError&) {
  }
  return 0;
}
