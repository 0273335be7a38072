// Playing one show: the machine set up from the options, the run, and
// what the run leaves (dumps, messages, the exit status).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/show_file.h"
#include "console/machine.h"

namespace textshow {

struct PlayOptions {
  std::string carrier;
  // The carrier as bytes, read in place of the file that carrier names
  // (which still gives the show's folder and program path).
  std::optional<std::vector<uint8_t>> carrierBytes;
  // The show's folder held in memory: every file the show opens comes from
  // it, and the host's file system is never looked at.
  std::shared_ptr<const std::vector<MemoryFile>> memoryFiles;
  bool bareScript = false;   // --script
  std::optional<ScriptEncoding> encoding;  // --encoding; unset: auto
  bool headless = false;
  bool terminal = false;     // the terminal frontend (the default on a terminal)
  std::string colors;        // --colors: truecolor, 256, 16; empty: as the terminal says
  bool noStatus = false;     // --no-status: no status line below the page in a terminal
  bool realtime = false;
  bool window = false;        // --window
  bool integerScale = false;  // --integer-scale
  bool mono = false;
  bool noMouse = false;
  bool noSoundCard = false;
  bool safe = false;
  bool allowRun = false;
  // --watch (the terminal and the window): the show plays again from its
  // start whenever the script or a file it read changes; with watchPage
  // (--watch=page) from the last page it showed.
  bool watch = false;
  bool watchPage = false;
  std::string runWith;  // --run-with TEMPLATE
  std::vector<std::pair<char, std::string>> drives;
  std::string keys;
  std::string dumpScreen;
  std::string dumpText;
  std::string frames;
  bool everyWait = false;
  std::string trace;
  std::string wav;
  std::optional<int64_t> stopAfterMs;
  std::optional<uint32_t> seed;
  // --start LABEL: the page the show is played from; the show runs to it
  // unseen first (empty: from the beginning).
  std::string start;
  // A headless run on the virtual clock stops a show that runs this many
  // lines without ever letting time pass (it could only wait for an ESC
  // that never comes). The PC ran a few thousand script lines a second, so
  // this many lines without a wait would have frozen it for half a minute.
  uint64_t maxLinesWithoutTime = 100000;
  // A headless run stops (status 4) after this many lines (0: never).
  uint64_t maxLines = 0;
};

// Checks the options that only go together (one of --headless and
// --window; the headless run's own options; --integer-scale with --window)
// and picks the terminal when neither --headless nor --window is named and
// standard output is a terminal. False, with the reason in error, for a
// combination that cannot play.
bool CheckPlayOptions(PlayOptions& options, bool stdoutIsTerminal, std::string& error);

// Looks at the file named as the show before anything else happens: a
// folder, an empty file or a file that is neither a carrier nor text is
// refused (the reason on err); a text without a DOS program header becomes
// a bare script, prepared in memory, with a note on err.
bool PrepareShowFile(PlayOptions& options, std::ostream& err);

int PlayShow(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace textshow
