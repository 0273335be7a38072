// Fuzz target: screen files on each road they take. The first byte picks
// the road, the rest is the file: LOAD reading it from the show's folder
// into the next slot of the store and bringing it on with a cut, in colour
// (0) or on a monochrome display (1); or the screen tool reading it as a
// screen file (2) or as a raw BIN screen with its SAUCE record (3). (What
// the tool writes is the writers' business: the ansi and screen_text
// targets write their screens out.)
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "authoring/screen_formats.h"
#include "console/errors.h"
#include "console/machine.h"
#include "frontends/frontend_records.h"
#include "screens/store.h"

namespace {

using namespace textshow;

// One headless machine, its store and its one-file folder for the whole
// fuzzing run: the store's slots rotate and keep what earlier inputs left,
// as they do through a show's LOADs.
struct LoadRoad {
  std::shared_ptr<std::vector<MemoryFile>> folder = std::make_shared<std::vector<MemoryFile>>(1);
  Machine machine;
  ScreenStore store;
  LoadRoad() {
    (*folder)[0].name = "F.SCR";
    machine.frontend->kind = FrontendKind::Headless;
    machine.files.memory = folder;
    ResetMachine(machine);
  }
};

void Load(std::span<const uint8_t> file, bool mono) {
  static LoadRoad road;
  (*road.folder)[0].bytes.assign(file.begin(), file.end());
  road.machine.crtPortByte = mono ? kCrtMono : kCrtColour;
  try {
    LoadScreen(road.machine, road.store, "F.SCR", 1, 0);
  } catch (const ProgramEnd&) {
  } catch (const FatalError&) {
  }
}

void Read(ScreenFormat format, std::span<const uint8_t> file) {
  std::string error;
  ReadScreen(format, file, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> file(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
    case 1:
      Load(file, data[0] % 4 == 1);
      break;
    case 2:
      Read(ScreenFormat::Scr, file);
      break;
    default:
      Read(ScreenFormat::Bin, file);
      break;
  }
  return 0;
}
