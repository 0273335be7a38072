// The built-in demo show: its files are compiled into the program, written
// to a private read-only folder to be played from, or to a folder of the
// viewer's choice to be studied and changed.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow {

struct DemoFile {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};

// The demo's files, the carrier DEMO.EXE first (defined by the source
// that textshow_assets generates at build time).
std::span<const DemoFile> DemoFiles();

inline constexpr const char* kDemoCarrier = "DEMO.EXE";
inline constexpr const char* kDemoScript = "DEMO.TXT";
// The script once more, in UTF-8 with LF line ends, for today's editors
// (written by ExtractDemo only; it plays with --script as DEMO.TXT does).
inline constexpr const char* kDemoScriptUtf8 = "DEMO.UTF8.TXT";

// The demo's script in UTF-8 with LF line ends.
std::string ScriptAsUtf8(const DemoFile& script);

// A --keys list that walks the tour's menu through every section and back
// (the untimed keys go to the show's waits in order: WAIT, PAUSE, INPUT,
// SLEEP). The same list is in scripts/play-demo.sh.
inline constexpr const char* kDemoWalk =
    "Enter,"                                                  // the title
    "1,Right,PgDn,Down,MouseRight,Space,MouseMiddle,Enter,"   // transitions: intro, five families, FXDELAY
    "2,Right,Enter,"                                          // drawing, two pages
    "3,Enter,"                                                // text
    "4,PgDn,Enter,"                                           // banners, two pages
    "5,Right,Enter,"                                          // speaker, two pages
    "6,Enter,"                                                // Sound Blaster
    "7,MouseRight,Enter,"                                     // libraries, two pages
    "8,Right,MouseLeft,Space,Left,Enter,Space,Space,Right,Enter,"  // flow: back a page once
    "q,Enter";                                                // the end

// The demo's files as a folder in memory, the carrier among them.
std::vector<MemoryFile> DemoMemoryFiles();

// A fresh private folder under the system's temporary folder that holds
// the demo's files, read-only (files 0444; the folder 0700, so that only
// its owner can remove them). The folder and its files go with the
// record, whatever way the program leaves the scope that holds it, and
// with a signal that ends the program (registered for the signal
// handlers while the folder exists; only SIGKILL leaves it behind).
struct DemoFolder {
  std::string path;  // empty until made
  DemoFolder() = default;
  DemoFolder(const DemoFolder&) = delete;
  DemoFolder& operator=(const DemoFolder&) = delete;
  ~DemoFolder();
};

// Makes the folder and writes the files; false with a reason when the
// folder or a file cannot be made (whatever was made is removed again).
bool MakeDemoFolder(DemoFolder& folder, std::string& error);

// Removes the folder and its files now (the destructor does the same).
void RemoveDemoFolder(DemoFolder& folder);

// Writes the demo's files into dir (made when missing), as ordinary
// files, and the script in UTF-8 as well. Refuses, writing nothing, when a file of the same name is already
// there, so that an edited script is never overwritten.
bool ExtractDemo(const std::string& dir, std::string& error);

}  // namespace textshow
