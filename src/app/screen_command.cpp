// textshow screen convert IN OUT and textshow screen show FILE: screens
// between the player's files, raw screens, ANSI art, the text form and
// pictures, and a screen printed once in the terminal.
#include "app/screen_command.h"

#include <ctime>

#include "app/cli_listing.h"
#include "app/cli_overview.h"
#include "app/cli_parse.h"
#include "app/file_io.h"
#include "app/show_file.h"
#include "authoring/screen_formats.h"
#include "base/cp437.h"
#include "frontends/terminal_colors.h"

namespace textshow {

namespace {

// Runs the two screen commands: RunScreen picks one by the first argument and hands the remaining
// arguments to RunConvert or RunShowScreen. Both parse their options, settle the formats with
// FormatFor and load the input through ReadScreenFile; convert then encodes and writes a file,
// while show prints the rows that ScreenLines builds. Messages go to the error stream, and the
// exit status is 2 for wrong usage or an output that cannot be written, 1 for a screen that cannot
// be read or encoded. DefineConvert and DefineShow set up the real parsers as well as those of
// ScreenOverview, so an option added there also reaches the combined help.
constexpr const char* kFormats = "scr, bin, ans, txt or png";

// The format of a file: --from/--to when given, else its extension.
bool FormatFor(const std::string& given, const std::string& path, const char* which, ScreenFormat& format,
               std::ostream& err) {
  // A given name wins, and the extension is then not looked at. An empty option value counts as
  // not given.
  std::optional<ScreenFormat> f = given.empty() ? ScreenFormatOfPath(path) : ScreenFormatNamed(given);
  if (!f) {
    if (given.empty())
      err << "textshow: cannot tell the format of " << path << " from its name; give " << which << " (" << kFormats
          << ")\n";
    else
      err << "textshow: " << which << " " << given << " is not a screen format (" << kFormats << ")\n";
    return false;
  }
  format = *f;
  return true;
}

// An empty result means that the reason has already been printed, so callers only return a status.
// ReadFileBytes puts the path in its error itself; errors from ReadScreen get it added here.
std::optional<ScreenReading> ReadScreenFile(const std::string& path, ScreenFormat format, std::ostream& err) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFileBytes(path, bytes, error)) {
    err << "textshow: " << error << "\n";
    return std::nullopt;
  }
  auto reading = ReadScreen(format, bytes, error);
  if (!reading) err << "textshow: " << path << ": " << error << "\n";
  return reading;
}

// The current day in UTC as eight digits, year first, so near midnight it can differ from the
// local day.
std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

// The option definitions bind to these fields by reference and parsing fills them, so the struct
// has to stay in place until Parse has returned.
struct ConvertArgs {
  std::string in, output, from, to;
  Sauce sauce;
};

const char* const kConvertAbout =
    "Convert a screen between the player's screen files (SCR), raw 4000-byte screens (BIN), ANSI\n"
    "art (ANS, with SAUCE), the readable text form (TXT, see screen-text.md in the reference\n"
    "pages: docs/ in the sources, share/doc/textshow/reference/ installed) and pictures\n"
    "(PNG: drawn in the VGA font; read back only from a picture of a text screen). The formats\n"
    "come from the file names' extensions unless --from or --to names them.";

void DefineConvert(CLI::App& app, ConvertArgs& a) {
  app.add_option("IN", a.in, "the screen to read")->required()->type_name("FILE");
  app.add_option("OUT", a.output, "the file to write (never one of the inputs)")->required()->type_name("FILE");
  app.add_option("--from", a.from, "the format of IN: scr, bin, ans, txt or png")->type_name(kScreenFormatChoices);
  app.add_option("--to", a.to, "the format of OUT: scr, bin, ans, txt or png")->type_name(kScreenFormatChoices);
  app.add_option("--title", a.sauce.title, "ANS: the SAUCE title (35 characters at most)")->type_name("TEXT");
  app.add_option("--author", a.sauce.author, "ANS: the SAUCE author (20 characters at most)")->type_name("TEXT");
  app.add_option("--group", a.sauce.group, "ANS: the SAUCE group (20 characters at most)")->type_name("TEXT");
}

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{kConvertAbout, "textshow screen convert"};
  ConvertArgs a;
  DefineConvert(app, a);
  // These are references because Parse has not run yet: copies taken here would stay empty.
  std::string &in = a.in, &output = a.output, &from = a.from, &to = a.to;
  Sauce& sauce = a.sauce;
  if (auto status = Parse(app, args, out, err)) return *status;
  if (sauce.title.size() > 35 || sauce.author.size() > 20 || sauce.group.size() > 20) {
    err << "textshow: --title holds 35 characters, --author and --group 20\n";
    return 2;
  }
  ScreenFormat inFormat, outFormat;
  // Both formats are settled before any file is read, so an unusable OUT name ends the command
  // early. When both are wrong, only the one for IN is reported.
  if (!FormatFor(from, in, "--from", inFormat, err) || !FormatFor(to, output, "--to", outFormat, err)) return 2;
  auto reading = ReadScreenFile(in, inFormat, err);
  if (!reading) return 1;
  // An ANS written from an ANS keeps the record's fields unless given.
  if (reading->sauce) {
    // Each field is taken over by itself: with only --title given, the title is new while author
    // and group come from the input.
    if (sauce.title.empty()) sauce.title = reading->sauce->title;
    if (sauce.author.empty()) sauce.author = reading->sauce->author;
    if (sauce.group.empty()) sauce.group = reading->sauce->group;
  }
  // The date is not carried over from the input's record.
  sauce.date = Today();
  // The notes from reading come first, and WriteScreen gets the same list.
  std::vector<std::string> notes = reading->notes;
  std::vector<uint8_t> bytes = WriteScreen(outFormat, reading->art, sauce, notes);
  // No bytes means failure, and the last note then serves as the error message.
  if (bytes.empty()) {
    err << "textshow: " << (notes.empty() ? "cannot write the screen" : notes.back()) << "\n";
    return 1;
  }
  std::string error;
  // The input path goes along as a file that must not be overwritten, the rule that the help text
  // for OUT states.
  if (!WriteFileSafely(output, bytes, {in}, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  for (const std::string& n : notes) err << "textshow: note: " << n << "\n";
  return 0;
}

// The screen as lines of coloured UTF-8 text for a terminal, or plain.
std::string ScreenLines(const ScreenArt& art, std::optional<ColorTier> tier) {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    // No attribute equals -1, so the first cell of every row sets its colours again after the
    // reset that ended the row before.
    int current = -1;
    for (int c = 0; c < 80; ++c) {
      // Cells are stored row by row: row 2, column 5 is cell 165.
      const ArtCell& cell = art.cells[static_cast<size_t>(r * 80 + c)];
      if (tier && cell.attribute != current) {
        // One SGR sequence: reset, then the colours' parameters.
        out += "\x1b[0;";
        AppendSgrColor(out, *tier, static_cast<uint8_t>(cell.attribute & 15), true);
        out += ';';
        // The low four bits are the foreground and the next three the background; the mask drops
        // the top bit, which means blinking. Attribute 9Eh gives foreground 14 on background 1,
        // the same as 1Eh.
        AppendSgrColor(out, *tier, static_cast<uint8_t>((cell.attribute >> 4) & 7), false);
        out += 'm';
        current = cell.attribute;
      }
      AppendUtf8(out, Cp437ToUnicode(cell.character));
    }
    // Resetting before the newline keeps the last cell's background from running on past the row.
    if (tier) out += "\x1b[0m";
    out += "\n";
  }
  return out;
}

struct ShowArgs {
  std::string file, from, colors;
  bool text = false;
};

const char* const kShowAbout =
    "Print a screen once, like cat: in colour with the terminal's colours (blinking text in its\n"
    "visible phase), or as plain UTF-8 text with --text.";

void DefineShow(CLI::App& app, ShowArgs& a) {
  app.add_option("FILE", a.file, "the screen to print: scr, bin, ans, txt or png")->required()->type_name("FILE");
  app.add_option("--from", a.from, "the format of FILE when its name does not say: scr, bin, ans, txt or png")
      ->type_name(kScreenFormatChoices);
  app.add_flag("--text", a.text, "plain UTF-8 text, no colours");
  app.add_option("--colors", a.colors, "truecolor, 256 or 16 (default: as the terminal says)")
      ->type_name("TIER")
      ->check(CLI::IsMember({"truecolor", "256", "16"}));
}

int RunShowScreen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{kShowAbout, "textshow screen show"};
  ShowArgs a;
  DefineShow(app, a);
  std::string &file = a.file, &from = a.from, &colors = a.colors;
  bool& text = a.text;
  if (auto status = Parse(app, args, out, err)) return *status;
  ScreenFormat format;
  if (!FormatFor(from, file, "--from", format, err)) return 2;
  auto reading = ReadScreenFile(file, format, err);
  if (!reading) return 1;
  std::optional<ColorTier> tier;
  // With --text the tier stays empty, which makes ScreenLines leave out all escape sequences, even
  // if --colors is given. The result of ParseColorTier is used without a test because DefineShow
  // admits only the three listed names.
  if (!text) tier = colors.empty() ? DetectColorTier(CurrentColorEnvironment()) : *ParseColorTier(colors);
  out << ScreenLines(reading->art, tier);
  out.flush();
  return 0;
}

const char* const kScreenAbout =
    "Screens for shows. Usage:\n"
    "  textshow screen convert IN OUT [--from FORMAT] [--to FORMAT] [--title TEXT] [--author TEXT] [--group TEXT]\n"
    "  textshow screen show FILE [--from FORMAT] [--text] [--colors TIER]\n"
    "Formats: scr (screen file), bin (raw 4000 bytes), ans (ANSI art), txt (text form), png.\n"
    "Run 'textshow screen convert --help' or 'textshow screen show --help' for each command.";

// Both commands as one parser, for screen --help and the listing.
struct ScreenOverview {
  CLI::App convertApp, showApp;
  ConvertArgs convert;
  ShowArgs show;
  CommandOverview overview{kScreenAbout, "textshow screen", {"convert", "show"}, "convert (IN OUT) or show (FILE)",
                           "the screens: IN OUT for convert, FILE for show"};
  // Refers into the member above, so it must stay declared after it.
  CLI::App& app = overview.app;

  ScreenOverview() {
    DefineConvert(convertApp, convert);
    DefineShow(showApp, show);
    overview.Add(convertApp);
    overview.Add(showApp);
  }
};

}  // namespace

int RunScreen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal) {
  // Without arguments there is no command word to skip, and stepping past begin() would leave the
  // range.
  std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  // The listing is given only when the flag stands alone.
  if (args.size() == 1 && args[0] == kCliListingFlag) {
    ScreenOverview overview;
    out << CliListing(overview.app);
    return 0;
  }
  if (!args.empty() && args[0] == "convert") return RunConvert(rest, out, err);
  if (!args.empty() && args[0] == "show") return RunShowScreen(rest, out, err);
  // Requested help goes to standard output with status 0; a missing or unknown command gets the
  // same text on the error stream, followed by the reason, with status 2.
  bool help = !args.empty() && (args[0] == "--help" || args[0] == "-h");
  ScreenOverview overview;
  (help ? out : err) << overview.app.help();
  if (!help) err << "textshow: " << (args.empty() ? "screen needs a command: convert or show" : "screen has no command " + args[0]) << "\n";
  return help ? 0 : 2;
}

}  // namespace textshow
