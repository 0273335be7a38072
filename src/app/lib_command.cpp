// textshow lib list LIB, lib extract LIB DIR and lib build FILES... -o LIB:
// screen libraries listed, taken apart into screens and made from them.
#include "app/lib_command.h"

#include <filesystem>
#include <set>
#include <stdexcept>

#include "app/cli_listing.h"
#include "app/cli_overview.h"
#include "app/cli_parse.h"
#include "app/file_io.h"
#include "app/show_file.h"
#include "authoring/library_entries.h"
#include "authoring/library_writer.h"
#include "authoring/screen_formats.h"
#include "authoring/screen_text.h"

namespace textshow {

namespace {

namespace fs = std::filesystem;

// Reports its own failures on err, so a caller that gets nullopt only has to return its status.
// The path is put before a ListLibrary error here, while the ReadFileBytes message is printed as
// it stands.
std::optional<std::vector<LibraryListing>> ReadListing(const std::string& path, std::ostream& err) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFileBytes(path, bytes, error)) {
    err << "textshow: " << error << "\n";
    return std::nullopt;
  }
  auto listing = ListLibrary(bytes, error);
  if (!listing) err << "textshow: " << path << ": " << error << "\n";
  return listing;
}

// The options are bound to these fields by reference, so the struct has to outlive the parse.
// RunList and LibOverview each keep one of their own.
struct ListArgs {
  std::string lib;
};

void DefineList(CLI::App& app, ListArgs& a) {
  app.add_option("LIB", a.lib, "the screen library")->required()->type_name("FILE");
}

int RunList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"List the entries of a screen library: the name, the rectangle (top,left,bottom,right) and the\n"
               "size of each entry's packed record in 16-bit words.",
               "textshow lib list"};
  ListArgs a;
  DefineList(app, a);
  // This reference is taken before Parse and reads the value after it, because Parse fills a.lib
  // in place.
  const std::string& lib = a.lib;
  if (auto status = Parse(app, args, out, err)) return *status;
  auto listing = ReadListing(lib, err);
  if (!listing) return 1;
  for (const LibraryListing& e : *listing) {
    char line[160];
    // snprintf keeps the row within the buffer: 159 characters and the terminator. Names shorter
    // than 8 characters are padded, so the rectangles line up.
    std::snprintf(line, sizeof line, "%-8s  %d,%d,%d,%d  %d words%s\n", e.name.c_str(), e.top, e.left, e.bottom,
                  e.right, e.words, e.showable ? "" : "  (not on the screen: SHOW cannot show it)");
    out << line;
  }
  return 0;
}

// A file name for an entry: the characters a file name cannot hold, and
// names that mean folders, replaced, so that no entry name leads a file
// out of DIR.
std::string SafeFileName(const std::string& name) {
  std::string s;
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative, count
  // as below 0x20 and turn into underscores. Different names can end up the same, as "A/B" and
  // "A:B" both give "A_B"; RunExtract tells such files apart by a number.
  for (char c : name) s += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
  // Tested after the replacing, on the name as it will be used. An empty name would otherwise
  // leave only the extension.
  if (s.empty() || s == "." || s == "..") s = "ENTRY";
  return s;
}

// The default for the format makes --to optional; DefineExtract marks the other two as required.
struct ExtractArgs {
  std::string lib, dir, to = "scr";
};

void DefineExtract(CLI::App& app, ExtractArgs& a) {
  app.add_option("LIB", a.lib, "the screen library")->required()->type_name("FILE");
  app.add_option("DIR", a.dir, "the folder to write into (made when missing)")->required()->type_name("DIR");
  app.add_option("--to", a.to, "the format of the screens: scr, bin, ans, txt or png")->type_name(kScreenFormatChoices);
}

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Write each entry of a screen library into DIR as a screen of its own, named after the entry:\n"
               "a whole screen with the entry's rectangle on blanks (scr, bin, ans, png), or the text form\n"
               "with the rectangle (txt), which lib build takes back as it is.",
               "textshow lib extract"};
  ExtractArgs a;
  DefineExtract(app, a);
  const std::string &lib = a.lib, &dir = a.dir, &to = a.to;
  if (auto status = Parse(app, args, out, err)) return *status;
  // The format and the folder name are checked before the library is read or a folder made, so a
  // bad command line leaves the disk as it was.
  std::optional<ScreenFormat> format = ScreenFormatNamed(to);
  if (!format) {
    err << "textshow: --to " << to << " is not a screen format (scr, bin, ans, txt or png)\n";
    return 2;
  }
  if (dir == "-") {
    err << "textshow: cannot write to -: lib extract writes a file for each entry into a folder; give a folder name\n";
    return 2;
  }
  auto listing = ReadListing(lib, err);
  if (!listing) return 1;
  std::error_code ec;
  // The error code is not looked at, since the test that follows decides: a folder that was
  // already there is as good as a new one, while a plain file of that name ends the run with 2.
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    err << "textshow: cannot make the folder " << dir << "\n";
    return 2;
  }
  // "text" gets the extension txt; any other spelling that passed the format check serves as the
  // extension itself.
  std::string ext = to == "text" ? "txt" : to;
  std::set<std::string> written;
  // Becomes 1 when an entry cannot be converted, and the remaining entries are still written. A
  // failed write returns 2 at once and leaves the files written so far in place.
  int status = 0;
  for (const LibraryListing& e : *listing) {
    if (!e.showable) {
      err << "textshow: note: entry " << e.number << " (" << e.name << ") is not on the screen; not written\n";
      continue;
    }
    std::string base = SafeFileName(e.name);
    std::string name = base + "." + ext;
    // Counts up until the name is new in this run: three entries named LOGO give LOGO.scr,
    // LOGO-2.scr and LOGO-3.scr. Only names from this run count, so a regular file left by an
    // earlier one is replaced.
    for (int k = 2; written.count(name); ++k) name = base + "-" + std::to_string(k) + "." + ext;
    written.insert(name);
    std::vector<std::string> notes;
    std::vector<uint8_t> bytes;
    // The text form takes the entry's art as it is, rectangle included; the other formats get it
    // laid on a blank screen first.
    if (*format == ScreenFormat::Text) {
      int nul = 0;
      std::optional<std::string> text = WriteScreenText(e.art, nul);
      // Without a text, bytes stays empty, which the test below takes as the sign that the entry
      // could not be converted.
      if (text) bytes.assign(text->begin(), text->end());
      if (nul > 0) notes.push_back(std::to_string(nul) + " cells hold character 0, written as blanks (20h)");
    } else {
      bytes = WriteScreen(*format, OnBlankScreen(e.art), Sauce{}, notes);
    }
    std::string error;
    fs::path target = fs::path(dir) / name;
    if (bytes.empty()) {
      err << "textshow: " << e.name << ": the entry cannot be written as " << to << "\n";
      status = 1;
      continue;
    }
    // The library is passed as an input, so a target that turns out to be the library itself is
    // refused rather than replaced.
    if (!WriteFileSafely(target.string(), bytes, {lib}, error)) {
      err << "textshow: " << error << "\n";
      return 2;
    }
    for (const std::string& n : notes) err << "textshow: note: " << name << ": " << n << "\n";
    // Printed only after the write succeeded, so out lists just the files that were made; notes
    // and errors go to err.
    out << target.string() << "\n";
  }
  return status;
}

struct BuildArgs {
  std::vector<std::string> sources;
  std::string output;
};

void DefineBuild(CLI::App& app, BuildArgs& a) {
  app.add_option("FILES", a.sources, "the screens, each [NAME=]FILE[@TOP,LEFT,BOTTOM,RIGHT]")
      ->required()
      ->type_name("FILE");
  app.add_option("-o,--output", a.output, "the library to write")->required()->type_name("LIB");
}

// Gathers every entry in memory and writes once at the end, so an error in any source leaves the
// output untouched. Unreadable or unusable screen contents return 1; a bad argument, format or
// name, or a failed write, returns 2.
int RunBuild(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Make a screen library from screens. Each FILE (scr, bin, ans, txt or png) becomes one entry,\n"
               "named after the file (or NAME=FILE), holding the rectangle given as FILE@TOP,LEFT,BOTTOM,RIGHT,\n"
               "the rectangle of a text-form file, or else the bounding box of the cells that show something.\n"
               "Entry names are 1 to 8 capitals, digits or signs; records are packed as SHOW unpacks them.",
               "textshow lib build"};
  BuildArgs a;
  DefineBuild(app, a);
  const std::vector<std::string>& sources = a.sources;
  const std::string& output = a.output;
  if (auto status = Parse(app, args, out, err)) return *status;
  std::vector<LibraryEntry> entries;
  std::vector<std::string> inputs;
  std::set<std::string> names;
  for (const std::string& argument : sources) {
    std::string error;
    std::optional<EntrySource> source = ParseEntrySource(argument, error);
    if (!source) {
      err << "textshow: " << error << "\n";
      return 2;
    }
    // Collected for WriteFileSafely, which refuses an output that is the same file as one of the
    // sources.
    inputs.push_back(source->file);
    std::optional<ScreenFormat> format = ScreenFormatOfPath(source->file);
    if (!format) {
      err << "textshow: cannot tell the format of " << source->file << " from its name (scr, bin, ans, txt or png)\n";
      return 2;
    }
    std::vector<uint8_t> bytes;
    if (std::string error; !ReadFileBytes(source->file, bytes, error)) {
      err << "textshow: " << error << "\n";
      return 1;
    }
    std::optional<ScreenArt> art;
    // Only a text file without a rectangle in its argument comes this way. With
    // FILE@TOP,LEFT,BOTTOM,RIGHT it is read like the other formats, and EntryArt applies the given
    // rectangle.
    if (*format == ScreenFormat::Text && !source->hasRect) {
      // The text form's own rectangle, when it has one.
      art = ParseScreenText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
      // Art smaller than the screen keeps the rectangle it was parsed with; a full screen goes
      // through EntryArt like any other screen.
      if (art && art->IsFullScreen()) art = EntryArt(*art, *source);
    } else if (auto reading = ReadScreen(*format, bytes, error)) {
      art = EntryArt(reading->art, *source);
      if (!art) error = "the screen shows nothing; give the rectangle as FILE@TOP,LEFT,BOTTOM,RIGHT";
    }
    if (!art) {
      err << "textshow: " << source->file << ": " << error << "\n";
      return 1;
    }
    // A name given as NAME=FILE wins over the one made from the file name, and both must pass the
    // same check.
    std::string name = source->name.empty() ? EntryNameOfFile(source->file) : source->name;
    if (!ValidEntryName(name)) {
      err << "textshow: \"" << name << "\" is no entry name: 1 to 8 capitals, digits or signs (NAME=FILE names it)\n";
      return 2;
    }
    // insert reports false in second when the name is already in the set, so one call both tests
    // and records it.
    if (!names.insert(name).second) {
      err << "textshow: two entries are named " << name << "; SHOW would only ever find the first\n";
      return 2;
    }
    entries.push_back(LibraryEntry{name, *art});
  }
  std::vector<uint8_t> bytes;
  // LibraryFileBytes reports entries it cannot take by throwing; the message is turned into an
  // ordinary error line and status here.
  try {
    bytes = LibraryFileBytes(entries);
  } catch (const std::invalid_argument& e) {
    err << "textshow: " << e.what() << "\n";
    return 1;
  }
  std::string error;
  if (!WriteFileSafely(output, bytes, inputs, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  return 0;
}

const char* const kLibAbout =
    "Screen libraries. Usage:\n"
    "  textshow lib list LIB\n"
    "  textshow lib extract LIB DIR [--to FORMAT]\n"
    "  textshow lib build FILE... -o LIB     (each FILE as [NAME=]FILE[@TOP,LEFT,BOTTOM,RIGHT])\n"
    "Run 'textshow lib COMMAND --help' for each command.";

// The three commands as one parser, for lib --help and the listing.
struct LibOverview {
  // The argument structs are members beside the parsers because the options refer to their fields.
  // Nothing is parsed into them: this object only supplies help and listing text.
  CLI::App listApp, extractApp, buildApp;
  ListArgs list;
  ExtractArgs extract;
  BuildArgs build;
  CommandOverview overview{kLibAbout, "textshow lib", {"list", "extract", "build"},
                           "list (LIB), extract (LIB DIR) or build (FILE... -o LIB)", "the library, folder or screens"};

  // Uses the same Define functions as the Run functions, so an option added there shows up in the
  // overview too.
  LibOverview() {
    DefineList(listApp, list);
    DefineExtract(extractApp, extract);
    DefineBuild(buildApp, build);
    overview.Add(listApp);
    overview.Add(extractApp);
    overview.Add(buildApp);
  }
};

}  // namespace

int RunLib(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Drops the command word. The test for empty keeps the start from moving past the end when there
  // are no arguments.
  std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  // Answered only when the flag stands alone; after a command word it is passed on to that command
  // with the other arguments.
  if (args.size() == 1 && args[0] == kCliListingFlag) {
    LibOverview overview;
    out << CliListing(overview.overview.app);
    return 0;
  }
  if (!args.empty() && args[0] == "list") return RunList(rest, out, err);
  if (!args.empty() && args[0] == "extract") return RunExtract(rest, out, err);
  if (!args.empty() && args[0] == "build") return RunBuild(rest, out, err);
  bool help = !args.empty() && (args[0] == "--help" || args[0] == "-h");
  // Reached for a help request, a missing command and an unknown one. Help goes to out with status
  // 0; otherwise the same text goes to err, followed by the reason, with status 2. So "lib foo"
  // ends with "lib has no command foo".
  LibOverview overview;
  (help ? out : err) << overview.overview.app.help();
  if (!help)
    err << "textshow: " << (args.empty() ? "lib needs a command: list, extract or build" : "lib has no command " + args[0])
        << "\n";
  return help ? 0 : 2;
}

}  // namespace textshow
