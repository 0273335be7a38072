// Playing one show: the machine set up from the options, the run, and
// what the run leaves (dumps, messages, the exit status).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace textshow {

struct PlayOptions {
  std::string carrier;
  bool bareScript = false;   // --script
  bool headless = false;
  bool realtime = false;
  bool window = false;        // --window
  bool integerScale = false;  // --integer-scale
  bool mono = false;
  bool noMouse = false;
  bool noSoundCard = false;
  bool safe = false;
  bool allowRun = false;
  std::vector<std::pair<char, std::string>> drives;
  std::string keys;
  std::string dumpScreen;
  std::string dumpText;
  std::string frames;
  bool everyWait = false;
  std::string trace;
  std::optional<int64_t> stopAfterMs;
  std::optional<uint32_t> seed;
};

int PlayShow(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace textshow
