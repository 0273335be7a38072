// The command line.
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/cli_listing.h"
#include "app/cli_parse.h"
#include "app/file_io.h"
#include "app/lib_command.h"
#include "app/lint_command.h"
#include "app/new_command.h"
#include "app/screen_command.h"
#include "app/demo.h"
#include "app/export_command.h"
#include "app/help.h"
#include "app/play.h"
#include "app/show_file.h"
#include "app/version.h"
#include "authoring/carrier.h"
#include "engine/script_source.h"

namespace textshow {

namespace {

// The subcommands, in the order the help and the manual list them. A
// subcommand exists only through this table: the dispatch, the help text,
// the manual page and the shell completions all read it.
enum class Subcommand { Play, Demo, Export, Pack, Extract, Lint, Screen, Lib, New, Help, Version };

// One row per subcommand. name is compared with the first argument exactly, case included.
// synopsis must be an empty string, not null, where a subcommand takes no arguments, since
// Description() reads its first character.
struct SubcommandWord {
  const char* name;
  Subcommand id;
  const char* synopsis;  // the arguments after the name, as the help shows them
  const char* summary;
};

// A new subcommand needs three things: a value in Subcommand, a row here and a case in
// RunSubcommand. Row order matters beyond the help text, because MisspeltSubcommand returns the
// first row that is near enough.
constexpr SubcommandWord kSubcommands[] = {
    {"play", Subcommand::Play, "[OPTIONS] CARRIER", "play a show (the word play may be left out)"},
    {"demo", Subcommand::Demo, "[OPTIONS]", "play the built-in demo show (--extract DIR writes its files)"},
    {"export", Subcommand::Export, "[OPTIONS] CARRIER -o OUT",
     "write a show to a file: GIF, PNG, MP4, WebM, asciicast, PDF, WAV"},
    {"pack", Subcommand::Pack, "SCRIPT -o CARRIER", "write a carrier: a minimal MZ image, then the script"},
    {"extract", Subcommand::Extract, "CARRIER", "print the script of a carrier"},
    {"lint", Subcommand::Lint, "SCRIPT|CARRIER", "check a script as the player reads it"},
    {"screen", Subcommand::Screen, "convert|show ...", "convert a screen (scr, bin, ans, txt, png), or print it"},
    {"lib", Subcommand::Lib, "list|extract|build ...", "list, take apart or make a screen library"},
    {"new", Subcommand::New, "DIR", "write a starter show into a new folder"},
    {"help", Subcommand::Help, "[TOPIC]", "the show language: the commands, the effects, the file formats"},
    {"version", Subcommand::Version, "", "print the version and the git revision it was built from"},
};

// The description of textshow --help: what textshow is, and the table.
std::string Description() {
  std::string text =
      "textshow plays DOS text-mode presentation shows: a script appended behind a DOS\n"
      "executable image (the carrier), with its screens, libraries, music and sounds.\n\n";
  // Builds one line per row, with the summaries lined up where the usage is short enough.
  for (const SubcommandWord& w : kSubcommands) {
    // The space before the synopsis is added only if there is one, so the usage for version is
    // just "textshow version".
    std::string usage = std::string("textshow ") + w.name + (*w.synopsis ? " " : "") + w.synopsis;
    // Pads short usages only. The size check is needed because resize would also cut a longer
    // string. "textshow play [OPTIONS] CARRIER" has 31 characters and gets 5 spaces; the one for
    // export has 40, stays whole, and its summary simply starts further right.
    if (usage.size() < 36) usage.resize(36, ' ');
    text += "  " + usage + " " + w.summary + "\n";
  }
  text += "\nEach subcommand has --help; textshow help lists the commands of a show's script.\n";
  return text;
}

// Turns a script into a carrier in a fixed order: classify, read, convert characters, convert line
// ends, wrap, write. A failure on the way returns 2 before anything is written to the output; the
// doubtful cases only print a warning and packing goes on.
int RunPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Write a carrier: a minimal DOS MZ image, then the script bytes unchanged.", "textshow pack"};
  std::string script, output;
  bool crlf = false, utf8 = false;
  app.add_option("SCRIPT", script, "the script file")->required()->type_name("FILE");
  app.add_option("-o,--output", output, "the carrier to write")->required()->type_name("FILE");
  app.add_flag("--crlf", crlf, "end lines with CR LF where the script has a bare LF");
  app.add_flag("--utf8", utf8,
               "the script is UTF-8: each character becomes the code page 437 byte of its glyph");
  // The variables above are bound to the parser by reference and hold their values only after this
  // call. A status coming back means the run ends here, with nothing left for the subcommand to
  // do.
  if (auto status = Parse(app, args, out, err)) return *status;
  std::string error;
  FileKind kind = ClassifyFile(script, error);
  // Only a path with nothing to read is refused here. The other kinds go on to the read below,
  // which reports its own errors.
  if (kind == FileKind::Missing || kind == FileKind::Folder) {
    err << "textshow: " << NotAShowReason(script, kind, error, "a script") << "\n";
    return 2;
  }
  // The bytes are packed as they are, whatever they hold; a likely mistake
  // is pointed out.
  if (kind == FileKind::Carrier)
    err << "textshow: warning: " << script << " is a carrier already (textshow extract prints its script)\n";
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(script, bytes, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  // Conversion replaces the bytes for all later steps, and a failed one ends the run. The warning
  // in the other branch is for scripts packed without --utf8, so the two never appear together.
  if (utf8) {
    std::vector<uint8_t> converted;
    if (!Utf8ToCp437Script(bytes, converted, error)) {
      err << "textshow: " << script << ": " << error << "\n";
      return 2;
    }
    bytes = std::move(converted);
  } else if (IsUtf8BeyondAscii(bytes)) {
    err << "textshow: warning: " << script
        << " is UTF-8; the player reads code page 437, so its characters beyond ASCII will look wrong"
           " (--utf8 converts them)\n";
  }
  // Works on what the character step left, so --utf8 and --crlf together give code page 437 text
  // with CR LF line ends. Without the flag the bytes stay as they are and bare LFs are only
  // reported.
  if (crlf) {
    bytes = WithCrLf(bytes);
  } else if (HasBareLineFeeds(bytes)) {
    err << "textshow: warning: " << script
        << " has lines ended by LF alone; the player ends lines at CR LF only, so they run together"
           " (--crlf converts them)\n";
  }
  std::vector<uint8_t> carrier = PackCarrier(bytes);
  if (!WriteFileSafely(output, carrier, {script}, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  return 0;
}

// Writes the script to out byte for byte, with no conversion of characters or line ends, so a
// script that was packed without --utf8 and --crlf comes back as it went in.
int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Print the script of a carrier: the bytes behind its MZ image.", "textshow extract"};
  std::string carrier;
  app.add_option("CARRIER", carrier, "the carrier file")->required()->type_name("FILE");
  if (auto status = Parse(app, args, out, err)) return *status;
  std::string error;
  FileKind kind = ClassifyFile(carrier, error);
  // A bare script gets a message of its own, as it is readable but has no header to skip. The
  // other kinds share the wording of NotAShowReason.
  if (kind != FileKind::Carrier) {
    if (kind == FileKind::Text)
      error = carrier + " is not a carrier: no DOS program header (it is a bare script already)";
    else
      error = NotAShowReason(carrier, kind, error, "a carrier");
    err << "textshow: " << error << "\n";
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(carrier, bytes, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  // ScriptStartFromHeader gets a bare pointer and no length, so it cannot notice a short file
  // itself. This check has to come before the call.
  if (bytes.size() < 6) {
    err << "textshow: " << carrier << " is shorter than an MZ header\n";
    return 2;
  }
  // The offset comes from the file's own header, so it is checked against the real size before it
  // is used for pointer arithmetic. An offset equal to the size is accepted: the script is then
  // empty and nothing is printed.
  int64_t start = ScriptStartFromHeader(bytes.data());
  if (start < 0 || start > static_cast<int64_t>(bytes.size())) {
    err << "textshow: the header of " << carrier << " points outside the file; it holds no script\n";
    return 2;
  }
  // write() with a count is used because the bytes are not a terminated string, and a NUL among
  // them must not end the output.
  out.write(reinterpret_cast<const char*>(bytes.data() + start), static_cast<std::streamsize>(bytes.size() - start));
  out.flush();
  return 0;
}

// Both textshow play and a command line without a subcommand end up here. It declares the options,
// lets the parser fill o and a few local variables, then moves those locals into o after checks
// the parser cannot make, and hands o to PlayShow.
int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal) {
  // The parser is named textshow and shows the subcommand table because textshow --help also
  // reaches this function: --help is no subcommand, so RunCommand passes it on.
  CLI::App app{Description(), "textshow"};
  app.set_version_flag("--version", VersionText(), "print the version and the git revision it was built from");
  PlayOptions o;
  std::vector<std::string> drives;
  // For this and seed, -1 stands for "not given". That keeps 0 usable as a real value: --seed 0
  // sets a seed of 0, while leaving the option out does not touch o.seed.
  int64_t stopAfter = -1;
  int64_t seed = -1;
  std::string encoding;
  app.add_option("CARRIER", o.carrier, "the carrier: a DOS executable with a script behind it")
      ->required()
      ->type_name("FILE");
  app.add_flag("--script", o.bareScript, "CARRIER is a bare script file: the script starts at byte 0");
  app.add_option("--encoding", encoding,
                 "a bare script's characters: cp437, utf-8, or auto (UTF-8 when it is valid UTF-8 beyond ASCII)")
      ->check(CLI::IsMember({"auto", "cp437", "utf-8", "utf8"}))
      ->type_name("ENCODING");
  app.add_flag("--headless", o.headless, "no screen: virtual clock, input from --keys, dumps and frames");
  app.add_flag("--realtime", o.realtime, "a headless run on the real clock");
  app.add_option("--colors", o.colors, "terminal colours: truecolor, 256 or 16 (default: as the terminal says)")
      ->check(CLI::IsMember({"truecolor", "256", "16"}))
      ->type_name("TIER");
  app.add_flag("--window", o.window, "play in a window, as a VGA monitor showed the show");
  app.add_flag("--no-status", o.noStatus,
               "terminal: no status line (the page's label, the time, the keys) below the page");
  app.add_flag("--integer-scale", o.integerScale,
               "window: scale by whole numbers only (even pixels, 4:3 only roughly)");
  app.add_option("--start", o.start,
                 "play from the page LABEL on: the show runs to it unseen first, each wait answered with the key"
                 " that goes on (at a menu, the choice that leads there)")
      ->type_name("LABEL");
  app.add_flag("--mono", o.mono, "report a monochrome display adapter");
  app.add_flag("--no-mouse", o.noMouse, "no mouse driver");
  app.add_flag("--no-sound-card", o.noSoundCard, "no Sound Blaster");
  app.add_flag("--safe", o.safe, "skip RUN lines and refuse files outside the carrier's folder");
  app.add_flag("--allow-run", o.allowRun, "run the commands of RUN lines without asking");
  app.add_option("--run-with", o.runWith,
                 "hand RUN's command to TEMPLATE instead of /bin/sh: {} becomes the command, quoted for the"
                 " shell (for example a DOS emulator: 'dosbox -c {}')")
      ->type_name("TEMPLATE");
  // An option bound to a vector would otherwise go on taking the words after it. With one value
  // per --drive, the carrier in "--drive C=games SHOW.EXE" stays the positional argument; the
  // option is repeated for more drives.
  app.add_option("--drive", drives, "map a DOS drive to a folder: C=DIR (repeatable)")->type_name("C=DIR")->allow_extra_args(false);
  std::string watch;
  // A flag that takes =page (CLI11 gives a flag without a value as "true").
  app.add_flag("--watch", watch,
               "terminal and window: play the show again whenever the script or a file it read is saved, from"
               " its start, or with --watch=page from the last page it showed; Esc quits");
  app.add_option("--keys", o.keys, "headless input: comma-separated keys, each optionally @MS: timed")
      ->type_name("LIST");
  app.add_option("--dump-screen", o.dumpScreen, "write the last screen as hex cells (- for standard output)")
      ->type_name("FILE");
  app.add_option("--dump-text", o.dumpText, "write the last screen as UTF-8 text (- for standard output)")
      ->type_name("FILE");
  app.add_option("--frames", o.frames, "write recorded frames as JSON Lines (- for standard output)")
      ->type_name("FILE");
  app.add_flag("--every-wait", o.everyWait, "record a frame at every wait, not at most 60 a second");
  app.add_option("--trace", o.trace,
                 "write every script line the show runs as JSON Lines, line by line (- for standard output)")
      ->type_name("FILE");
  app.add_option("--wav", o.wav, "write the run's audio as a 16-bit mono 48 kHz WAV file (- for standard output)")
      ->type_name("FILE");
  app.add_option("--stop-after", stopAfter, "end a headless run at this virtual time in milliseconds")
      ->check(Milliseconds())
      ->type_name("MS");
  // The upper bound is the largest 32-bit unsigned value, so the cast to uint32_t further down
  // loses nothing.
  app.add_option("--seed", seed, "seed the random effects (repeatable runs)")
      ->check(CLI::Range(0LL, 4294967295LL))
      ->type_name("N");
  if (auto status = Parse(app, args, out, err)) return *status;

  // An empty string means the flag was absent and "true" that it came without a value. "start" is
  // accepted as the spelled-out form of the bare flag; any other word is refused, so that a typing
  // error does not quietly choose a mode.
  if (!watch.empty() && watch != "true" && watch != "start" && watch != "page") {
    err << "textshow: --watch plays the show again from its start, --watch=page from its last page; not --watch="
        << watch << "\n";
    return 2;
  }
  o.watch = !watch.empty();
  o.watchPage = watch == "page";
  // ParseDriveOptions is given err and writes its own message, so only the status is returned
  // here.
  if (!ParseDriveOptions(drives, o.drives, err)) return 2;
  if (stopAfter >= 0) o.stopAfterMs = stopAfter;
  if (seed >= 0) o.seed = static_cast<uint32_t>(seed);
  // Called only when the option was given; otherwise o.encoding keeps the default that PlayOptions
  // set. The word has already passed the IsMember check above.
  if (!encoding.empty()) o.encoding = ParseScriptEncoding(encoding);
  // Comes after every field of o is filled, because it judges the options together and against the
  // kind of standard output.
  if (std::string error; !CheckPlayOptions(o, stdoutIsTerminal, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  return PlayShow(o, out, err);
}

// The demo: its files in a private read-only folder for the length of the
// play, and the play options handed on to play as they stand.
int RunDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal) {
  CLI::App app{"Play the built-in demo show, a guided tour of textshow, from any folder. Every option of\n"
               "textshow play applies (see textshow --help), except --script.",
               "textshow demo"};
  std::string extract, exportTo;
  app.add_option("--extract", extract,
                 "write the demo's files into DIR instead of playing: the carrier DEMO.EXE, its script\n"
                 "DEMO.TXT, the screens, the library, the music file and the sounds")
      ->type_name("DIR");
  app.add_option("--export", exportTo,
                 "export the demo to OUT instead of playing it; the options of textshow export apply\n"
                 "(see textshow export --help)")
      ->type_name("OUT");
  // Arguments this parser does not know are collected instead of refused. They are handed on
  // below, so a misspelt play option is reported by the parser of play or export, not by this one.
  app.allow_extras();
  // The play options the demo refuses: it plays its own carrier.
  const std::vector<std::string> refused = {"--script"};
  // Answered before Parse() because the demo's listing needs a second part: the line saying that
  // unknown arguments go to play, less the refused ones.
  if (args.size() == 1 && args[0] == kCliListingFlag) {
    out << CliListing(app) << CliListingForward("play", refused);
    return 0;
  }
  if (auto status = Parse(app, args, out, err)) return *status;
  std::string error;
  if (!extract.empty()) {
    // It plays nothing: an option for the play or the export would be
    // dropped without a word.
    std::vector<std::string> rest = app.remaining();
    if (!exportTo.empty() || !rest.empty()) {
      // rest[0] exists whenever it is read: if exportTo is empty, the condition above can only
      // hold because rest has an entry. With several surplus arguments, just the first is named.
      err << "textshow: --extract writes the demo's files and plays nothing; "
          << (exportTo.empty() ? rest[0] : std::string("--export")) << " does not go with it\n";
      return 2;
    }
    if (!ExtractDemo(extract, error)) {
      err << "textshow: " << error << "\n";
      return 2;
    }
    out << "textshow: wrote the demo show to " << extract << ":";
    for (const DemoFile& f : DemoFiles()) out << " " << f.name;
    out << " " << kDemoScriptUtf8 << " (the script in UTF-8, for editors)"
        << "\nPlay it with: textshow " << (std::filesystem::path(extract) / kDemoCarrier).string()
        << "\nAfter changing DEMO.TXT: textshow pack --crlf DEMO.TXT -o DEMO.EXE"
        << "\nAfter changing DEMO.UTF8.TXT: textshow pack --utf8 --crlf DEMO.UTF8.TXT -o DEMO.EXE"
           " (or play it as it is: textshow --script DEMO.UTF8.TXT)\n";
    return 0;
  }
  std::vector<std::string> rest = app.remaining();
  for (const std::string& a : rest) {
    if (std::find(refused.begin(), refused.end(), a) != refused.end()) {
      err << "textshow: the demo plays its own carrier; --script does not apply\n";
      return 2;
    }
  }
  // Has to stay in scope until the return at the end of the function, since RunPlay or RunExport
  // works on the carrier in this folder.
  DemoFolder folder;
  if (!MakeDemoFolder(folder, error)) {
    err << "textshow: cannot make a folder for the demo's files: " << error << "\n";
    return 2;
  }
  // Builds the command line a user would have typed for play or export. "demo --export a.gif
  // --mono" becomes the carrier's path, then -o a.gif, then --mono; without --export the -o pair
  // is left out.
  std::vector<std::string> playArgs = {(std::filesystem::path(folder.path) / kDemoCarrier).string()};
  if (!exportTo.empty()) playArgs.insert(playArgs.end(), {"-o", exportTo});
  playArgs.insert(playArgs.end(), rest.begin(), rest.end());
  if (!exportTo.empty()) return RunExport(playArgs, out, err, isatty(STDERR_FILENO) == 1);
  return RunPlay(playArgs, out, err, stdoutIsTerminal);
}

// The topic is a list so that a command of two words needs no quotes: "textshow help SHADOW ON"
// gives two entries. It is not required, and an empty list reaches RunHelp when no topic is named.
int RunHelpWord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Print the reference of the show language: textshow help lists the commands, the\n"
               "effects and the file formats; textshow help LOAD prints one of them.",
               "textshow help"};
  std::vector<std::string> topic;
  app.add_option("TOPIC", topic, "a command (LOAD, SHADOW ON, ...), effects, language or a file format");
  if (auto status = Parse(app, args, out, err)) return *status;
  return RunHelp(topic, out, err);
}

// Takes no arguments of its own but still goes through Parse(), which gives it --help and the
// listing that PrintFullListing asks of every subcommand.
int RunVersion(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Print the version of textshow and the git revision it was built from.", "textshow version"};
  if (auto status = Parse(app, args, out, err)) return *status;
  out << VersionText() << "\n";
  return 0;
}

// The switch has no default on purpose of the compiler's check: a new Subcommand value without a
// case can then be warned about. The return behind it covers a value outside the enum.
int RunSubcommand(Subcommand s, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool stdoutIsTerminal) {
  switch (s) {
    case Subcommand::Play: return RunPlay(args, out, err, stdoutIsTerminal);
    case Subcommand::Demo: return RunDemo(args, out, err, stdoutIsTerminal);
    // Export is told whether standard error is a terminal, unlike play, demo and screen, which get
    // the answer for standard output.
    case Subcommand::Export: return RunExport(args, out, err, isatty(STDERR_FILENO) == 1);
    case Subcommand::Pack: return RunPack(args, out, err);
    case Subcommand::Extract: return RunExtract(args, out, err);
    case Subcommand::Lint: return RunLint(args, out, err);
    case Subcommand::Screen: return RunScreen(args, out, err, stdoutIsTerminal);
    case Subcommand::Lib: return RunLib(args, out, err);
    case Subcommand::New: return RunNew(args, out, err);
    case Subcommand::Help: return RunHelpWord(args, out, err);
    case Subcommand::Version: return RunVersion(args, out, err);
  }
  return 2;
}

// The listing of every subcommand's definitions, for the manual page and
// the shell completions that the build makes from it.
int PrintFullListing(std::ostream& out, std::ostream& err) {
  // Runs each subcommand with the listing flag as its only argument, so the options come from the
  // same parser definitions a real run uses. The first one that fails stops the loop and its
  // status is returned; by then out already holds the blocks before it.
  for (const SubcommandWord& w : kSubcommands) {
    out << CliListingSubcommand(w.name, w.synopsis, w.summary, w.id == Subcommand::Play);
    if (int status = RunSubcommand(w.id, {kCliListingFlag}, out, err, false); status != 0) {
      err << "textshow: " << w.name << " printed no listing of its options: a subcommand's parser goes through\n"
          << "Parse() here, or answers " << kCliListingFlag << " alone with CliListing(app) (app/cli_listing.h)\n";
      return status;
    }
  }
  return 0;
}

// The subcommand a first word that is neither a subcommand nor a file
// most likely meant ("exprot": export), or nullptr. A word with a dot or a
// slash is a file name, and so is any word that names a file.
const char* MisspeltSubcommand(const std::string& word) {
  // Words starting with a dash are options of play, so they are left alone as well.
  if (word.empty() || word[0] == '-' || word.find_first_of("./") != std::string::npos) return nullptr;
  std::error_code ec;
  // The overload with an error code does not throw. If the lookup fails it returns false, and the
  // word is compared like one that names no file.
  if (std::filesystem::exists(word, ec)) return nullptr;
  for (const SubcommandWord& w : kSubcommands) {
    // Names of up to three letters allow one edit, longer ones two, as two edits would turn a
    // three-letter name into almost any short word. The first row within the limit wins, not the
    // nearest: "lit" is one edit from both lint and lib and gives lint.
    size_t allowed = std::string_view(w.name).size() <= 3 ? 1 : 2;
    if (EditDistance(word, w.name) <= allowed) return w.name;
  }
  return nullptr;
}

// Tries the first word in a fixed order: the listing flag alone, an exact subcommand, a likely
// misspelling, and last a play of the whole command line. A subcommand's name wins over a file of
// the same name, so a carrier called demo is played with "textshow play demo" or "textshow
// ./demo".
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal) {
  if (!args.empty()) {
    if (args.size() == 1 && args[0] == kCliListingFlag) return PrintFullListing(out, err);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const SubcommandWord& w : kSubcommands)
      if (args[0] == w.name) return RunSubcommand(w.id, rest, out, err, stdoutIsTerminal);
    // Played as a carrier, the word would fail on the options meant for
    // the subcommand, or as a file that is not there.
    if (const char* meant = MisspeltSubcommand(args[0])) {
      err << "textshow: " << args[0] << " is neither a subcommand nor a file; did you mean textshow " << meant
          << "?\n";
      return 2;
    }
  }
  // All arguments are passed, the first included, since it is the carrier or an option here. With
  // no arguments at all, the parser of play deals with the missing CARRIER.
  return RunPlay(args, out, err, stdoutIsTerminal);
}

}  // namespace

int RunTextshow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal) {
  // The last guard: whatever fails unforeseen ends with a message, not an
  // abort (the frontends give the screen back as their records go).
  try {
    // If an exception leaves this call, the locals of the subcommand, such as the demo's folder
    // record, are destroyed before the handler prints. The status is then 2, the same as for
    // refused arguments.
    return RunCommand(args, out, err, stdoutIsTerminal);
  } catch (const std::exception& e) {
    err << "textshow: unexpected error: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace textshow
