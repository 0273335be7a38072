// The export command: its options, the checks of which options fit which
// format, the run of the show into the export frontend, and its summary.
#include "app/export_command.h"

#include <CLI/CLI.hpp>

#include <signal.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/cli_listing.h"
#include "app/cli_parse.h"
#include "app/play.h"
#include "app/show_messages.h"
#include "app/show_setup.h"
#include "app/web_page.h"
#include "console/clock.h"
#include "engine/show.h"
#include "frontends/export/export.h"
#include "frontends/export/output_file.h"
#include "frontends/frontend_records.h"
#include "frontends/monotonic.h"
#include "frontends/signal_cleanup.h"

namespace textshow {

namespace {

// Plays a show on the headless run's virtual clock into a file, or hands it to the web page
// writer. RunExport drives it all: it parses the options, settles the format, refuses options that
// do not fit it, and prepares the carrier. HTML leaves there through ExportWebPage. The other
// formats open the exporter inside the Show's frontend, set up the headless run around it, play to
// the end, then finish or abandon the output. The exporter's stop reason and the run's status
// together decide the exit status and what ReportEnd and PrintSummary say.
constexpr const char* kExportDescription =
    "Export a show to a file: it plays on the virtual clock, as --headless does, many times faster\n"
    "than real time, and is written as it plays. The format comes from OUT's extension or --format:\n"
    "  .gif   animated GIF of the window's picture       .png   one picture (--at) or every page (--pages)\n"
    "  .mp4   H.264 video with AAC sound                  .webm  VP9 video with Opus sound\n"
    "  .cast  asciicast v2 for an 80 x 25 terminal       .wav   the show's sound, as --wav writes it\n"
    "  .pdf   a handout: one page per page the show waits on\n"
    "  .html  a web page that plays the show in a browser: the player and the show's files in one file\n"
    "Where the show waits for the viewer and no --keys are left, the export waits --advance MS and\n"
    "presses the key that goes on (the next page at WAIT); an INPUT menu needs its choice in --keys\n"
    "(a page waits for its viewer instead).";

// Which formats an option fits.
enum FormatBit : unsigned {
  // Each format owns the bit at its enum value, so a set of formats is an OR of these, and
  // RunExport can build the bit for any format with the same shift.
  kGif = 1u << static_cast<int>(ExportFormat::Gif),
  kPng = 1u << static_cast<int>(ExportFormat::Png),
  kMp4 = 1u << static_cast<int>(ExportFormat::Mp4),
  kWebm = 1u << static_cast<int>(ExportFormat::Webm),
  kCast = 1u << static_cast<int>(ExportFormat::Cast),
  kPdf = 1u << static_cast<int>(ExportFormat::Pdf),
  kWav = 1u << static_cast<int>(ExportFormat::Wav),
  kHtml = 1u << static_cast<int>(ExportFormat::Html),
};

// Every format but HTML: the ones for which RunExport itself runs the show.
constexpr unsigned kPlayedExports = kGif | kPng | kMp4 | kWebm | kCast | kPdf | kWav;

// Ties an option to the formats it may be given with. An option without an entry in the table
// below is accepted for every format.
struct OptionFit {
  const char* name;
  unsigned formats;
  const char* why = nullptr;  // said after the refusal
};

// RunExport looks each name up in the CLI11 app, which throws for a name it does not know, so an
// entry must match an option added there, dashes included.
constexpr OptionFit kOptionFits[] = {
    {"--include", kHtml},
    {"--keys", kPlayedExports, "the page takes the viewer's keys"},
    {"--advance", kPlayedExports, "the page waits for the viewer"},
    {"--stop-after", kPlayedExports, "the page plays the show to its end"},
    {"--allow-run", kPlayedExports, "a page never runs commands"},
    {"--scale", kGif | kPng | kMp4 | kWebm | kPdf},
    {"--fps", kMp4 | kWebm},
    {"--crf", kMp4 | kWebm},
    {"--aspect", kGif | kPng | kMp4 | kWebm | kPdf},
    {"--border", kGif | kPng | kMp4 | kWebm | kPdf},
    {"--fps-cap", kGif},
    {"--loop", kGif},
    {"--at", kPng},
    {"--pages", kPng | kPdf},
    {"--colors", kCast},
    {"--speed", kGif | kCast},
    {"--idle-limit", kGif | kCast},
};

std::string FormatShowTime(int64_t ns) {
  char buf[48];
  // Rounding to tenths comes before the choice of form, so 59.96 s becomes 600 tenths and prints
  // as "1 min 0.0 s", not "60.0 s". 83.25 s becomes 833 tenths: 1 min, then 233 left, "23.3 s".
  int64_t tenths = (ns + 50000000) / 100000000;
  if (tenths >= 600)
    std::snprintf(buf, sizeof buf, "%lld min %lld.%lld s", static_cast<long long>(tenths / 600),
                  static_cast<long long>(tenths % 600 / 10), static_cast<long long>(tenths % 10));
  else
    std::snprintf(buf, sizeof buf, "%lld.%lld s", static_cast<long long>(tenths / 10), static_cast<long long>(tenths % 10));
  return buf;
}

// Units are decimal: 1536 bytes print as "1.5 kB".
std::string FormatBytes(std::uintmax_t bytes) {
  char buf[32];
  if (bytes >= 1000000)
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
  else if (bytes >= 1000)
    std::snprintf(buf, sizeof buf, "%.1f kB", static_cast<double>(bytes) / 1e3);
  else
    std::snprintf(buf, sizeof buf, "%ju bytes", bytes);
  return buf;
}

// The line after a finished export: what was written, how much show it
// holds and how fast it went.
void PrintSummary(const ExportState& e, int64_t showNs, int64_t realNs, std::ostream& err) {
  const ExportOptions& o = e.options;
  std::error_code ec;
  err << "textshow: wrote ";
  // With --pages the path is only the pattern for the numbered names, so the first and last page
  // are named and no size is looked up.
  if (o.format == ExportFormat::Png && o.pages) {
    err << e.pagesWritten << (e.pagesWritten == 1 ? " page, " : " pages, ") << PageFileName(o.path, 1);
    if (e.pagesWritten > 1) err << " to " << PageFileName(o.path, e.pagesWritten);
  } else {
    // The error_code form does not throw; a size that cannot be read prints as "?".
    std::uintmax_t size = std::filesystem::file_size(o.path, ec);
    err << o.path << " (" << (ec ? std::string("?") : FormatBytes(size));
    switch (o.format) {
      case ExportFormat::Gif:
        err << ", " << e.gif.frames << (e.gif.frames == 1 ? " frame" : " frames");
        break;
      case ExportFormat::Cast:
        err << ", " << e.cast.events << (e.cast.events == 1 ? " event" : " events");
        break;
      case ExportFormat::Pdf:
        err << ", " << e.pagesWritten << (e.pagesWritten == 1 ? " page" : " pages");
        break;
      case ExportFormat::Png:
      case ExportFormat::Mp4:
      case ExportFormat::Webm:
      case ExportFormat::Wav:
      case ExportFormat::Html:
        break;
    }
    err << ")";
  }
  // Show time over real time: 60 s of show in 1.5 s prints as 40. A real time of 0 gives 0 instead
  // of a division by zero.
  double ratio = realNs > 0 ? static_cast<double>(showNs) / static_cast<double>(realNs) : 0;
  char speed[32];
  std::snprintf(speed, sizeof speed, "%.0f", ratio);
  err << ": " << FormatShowTime(showNs) << " of show in " << FormatShowTime(realNs) << " (" << speed
      << " x real time)\n";
}

// What standard error says when the show ended with a status, as play
// says it: the show's message or fatal error with its details (1, 3), the
// reason of a headless end (4).
void ReportEnd(const Show& show, int status, const std::string& message, std::ostream& err) {
  switch (status) {
    case 1:
    case 3:
      err << message << "\n" << MessageDetails(show, status, message);
      break;
    case 4:
      if (!message.empty()) err << "textshow: " << message << "\n";
      break;
    // Status 0 is silent, and that includes a 4 that RunExport turned into 0 because the export
    // ended where it should; its message is dropped.
    default:
      break;
  }
}

// Writes the show's web page and says what it wrote.
int ExportWebPage(const WebPageOptions& w, bool quiet, std::ostream& err) {
  size_t files = 0;
  int status = WriteWebPage(w, err, &files);
  // A failure's status goes back as it is, and --quiet drops only the summary.
  if (status != 0 || quiet) return status;
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(w.output, ec);
  err << "textshow: wrote " << w.output << " (" << (ec ? std::string("?") : FormatBytes(size)) << ", the player and "
      << files << (files == 1 ? " file" : " files") << " of the show)\n";
  return 0;
}

}  // namespace

// Checks run from cheap to costly: command line, format, output folder and carrier come before
// anything is opened or played, and each refusal returns 2. Once ExportOpen has been called, a
// return before the show has played must go through ExportAbandon. The run's own status is kept
// apart from the exporter's stop reason until the end, where the two are combined.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool stderrIsTerminal) {
  CLI::App app{kExportDescription, "textshow export"};
  PlayOptions o;
  ExportOptions x;
  std::vector<std::string> drives;
  std::string format, at, colors;
  // -1 means not given. The validators refuse negative values, so it cannot come from the command
  // line, while 0 remains a real stop time or seed.
  int64_t stopAfter = -1, seed = -1;
  double advance = 4000, speed = 1, idleLimit = -1;
  bool quiet = false;
  app.add_option("CARRIER", o.carrier, "the carrier: a DOS executable with a script behind it")->required();
  app.add_option("-o,--output", x.path, "the file to write; its extension names the format")
      ->required()
      ->type_name("OUT");
  // The names in braces are the choices the shell completions offer; the
  // name itself is checked once the extension is known.
  std::string formatNames = ExportFormatList();
  // Turns ", " into "," throughout, one separator a pass, so that the choices stand in the braces
  // without spaces. This at is the loop's own position, not the string for --at.
  for (size_t at; (at = formatNames.find(", ")) != std::string::npos;) formatNames.replace(at, 2, ",");
  app.add_option("--format", format, "the format, whatever OUT's extension: " + ExportFormatList())
      ->type_name("NAME:{" + formatNames + "}");
  app.add_flag("--script", o.bareScript, "CARRIER is a bare script file: the script starts at byte 0");
  app.add_flag("--mono", o.mono, "report a monochrome display adapter");
  app.add_flag("--no-mouse", o.noMouse, "no mouse driver");
  app.add_flag("--no-sound-card", o.noSoundCard, "no Sound Blaster");
  app.add_flag("--safe", o.safe, "skip RUN lines and refuse files outside the carrier's folder");
  app.add_flag("--allow-run", o.allowRun, "run the commands of RUN lines (skipped otherwise)");
  // Each --drive takes one value. Without this a vector option would go on taking words, and in
  // "--drive C=dos SHOW.EXE" the carrier would be read as a second drive.
  app.add_option("--drive", drives, "map a DOS drive to a folder (repeatable)")->type_name("C=DIR")->allow_extra_args(false);
  app.add_option("--keys", o.keys, "input: comma-separated keys, each optionally @MS: timed")->type_name("LIST");
  // The range is that of a uint32_t, so the casts further down lose nothing.
  app.add_option("--seed", seed, "seed the random effects")->check(CLI::Range(0LL, 4294967295LL))->type_name("N");
  app.add_option("--stop-after", stopAfter, "end the export at this show time")
      ->check(Milliseconds())
      ->type_name("MS");
  app.add_option("--advance", advance,
                 "at a WAIT, PAUSE or SLEEP 0 with no key left, let MS pass, then press the key that goes on\n"
                 "(PgDn at WAIT, Space otherwise); 0: never (default 4000)")
      ->check(PlainNumber(true))
      ->type_name("MS");
  app.add_option("--speed", speed, "play F times as fast (GIF, asciicast)")
      ->check(PlainNumber(false))
      ->type_name("F");
  app.add_option("--idle-limit", idleLimit, "shorten every still stretch longer than MS to MS (GIF, asciicast)")
      ->check(PlainNumber(false))
      ->type_name("MS");
  app.add_option("--scale", x.picture.scale, "enlarge the picture N times (GIF, PNG, PDF; video: default 2)")
      ->check(CLI::Range(1, 8))
      ->type_name("N");
  app.add_flag("--aspect", x.picture.aspect, "stretch the picture to 4:3, as the monitor showed it, rows smoothed (GIF and PNG: in thirds, 256 colours; not asciicast)");
  app.add_flag("--border", x.picture.border, "the overscan margin around the page (not asciicast)");
  app.add_option("--fps", x.fps, "frames a second of the video (MP4, WebM; default 60)")
      ->check(CLI::Range(1, 240))
      ->type_name("N");
  int crf = -1;
  app.add_option("--crf", crf, "the video's constant quality: x264's rate factor for MP4 (0-51), VP9's constant quality for WebM (0-63)")
      ->check(CLI::Range(0, 63))
      ->type_name("N");
  app.add_option("--fps-cap", x.fpsCap, "at most N frames a second (GIF, default 50)")
      ->check(CLI::Range(1, 50))
      ->type_name("N");
  app.add_option("--loop", x.loop, "play N times (GIF; default 0: for ever)")
      ->check(CLI::Range(0, 65536))
      ->type_name("N");
  app.add_option("--at", at, "the picture at show time MS, or when the show waits on page :LABEL (PNG)")
      ->type_name("MS|:LABEL");
  app.add_flag("--pages", x.pages, "one picture per page, as it stands when the show waits for the viewer:\n"
                                   "OUT-001.png, OUT-002.png, ... (PNG; a PDF always has its pages)");
  app.add_option("--colors", colors, "terminal colours: truecolor (default), 256 or 16 (asciicast)")
      ->check(CLI::IsMember({"truecolor", "256", "16"}))
      ->type_name("TIER");
  std::vector<std::string> includes;
  // One value per --include, for the same reason as --drive: a carrier after it must stay the
  // carrier.
  app.add_option("--include", includes, "put this file, or a folder with everything in it, in the page too (HTML; repeatable)")
      ->type_name("PATH")
      ->allow_extra_args(false);
  app.add_flag("--quiet", quiet, "no progress line, no summary");
  if (args.size() == 1 && args[0] == kCliListingFlag) {
    out << CliListing(app);
    return 0;
  }

  // The test is whether there is a status, not whether it is nonzero: help gives 0 and must stop
  // here too.
  if (auto status = Parse(app, args, out, err)) return *status;

  // A given --format wins, and the extension is then not consulted at all.
  std::optional<ExportFormat> f = format.empty() ? ExportFormatOfPath(x.path) : ExportFormatNamed(format);
  if (!f) {
    if (format.empty())
      err << "textshow: cannot tell the format of " << x.path << " from its extension; name one with --format ("
          << ExportFormatList() << ")\n";
    else
      err << "textshow: unknown format \"" << format << "\" (" << ExportFormatList() << ")\n";
    return 2;
  }
  x.format = *f;
  switch (x.format) {
    case ExportFormat::Gif:
    case ExportFormat::Png:
    case ExportFormat::Cast:
    case ExportFormat::Wav:
    case ExportFormat::Pdf:
      break;
    case ExportFormat::Mp4:
    case ExportFormat::Webm:
      // Sharp pixels survive the video's colour subsampling when doubled.
      if (app.count("--scale") == 0) x.picture.scale = 2;
      break;
    case ExportFormat::Html:
      break;
  }
  // Needs x.format settled. Only options present on the command line count, so defaults are never
  // refused. For a GIF, --fps has the MP4 and WebM bits, the AND with the GIF bit is 0, and the
  // export stops with status 2.
  for (const OptionFit& fit : kOptionFits) {
    if (app.count(fit.name) > 0 && (fit.formats & (1u << static_cast<int>(x.format))) == 0) {
      err << "textshow: " << fit.name << " does not apply to " << ExportFormatName(x.format) << " export";
      if (fit.why) err << " (" << fit.why << ")";
      err << "\n";
      return 2;
    }
  }
  if (!ParseDriveOptions(drives, o.drives, err)) return 2;
  // Asked before the show plays, so that a bad output folder does not cost a whole run.
  if (std::string error; !CheckOutputFolder(x.path, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  // The show is looked at as play looks at it: what play refuses, the
  // export refuses too, and a text without a DOS program header plays as a
  // bare script (the page reads the file itself, so it is told only that).
  if (!PrepareShowFile(o, err)) return 2;
  // The page branch ends here. The options handled below, such as --at, --colors and --advance,
  // were already refused for HTML by the table, so none is lost silently.
  if (x.format == ExportFormat::Html) {
    WebPageOptions w;
    w.carrier = o.carrier;
    w.output = x.path;
    w.bareScript = o.bareScript;
    w.mono = o.mono;
    w.noMouse = o.noMouse;
    w.noSoundCard = o.noSoundCard;
    w.safe = o.safe;
    w.seed = seed >= 0 ? std::optional<uint32_t>(static_cast<uint32_t>(seed)) : std::nullopt;
    w.drives = o.drives;
    w.includes = includes;
    return ExportWebPage(w, quiet, err);
  }
  if (!at.empty()) {
    if (x.pages) {
      err << "textshow: choose one of --at and --pages\n";
      return 2;
    }
    if (at[0] == ':') {
      if (at.size() < 2) {
        err << "textshow: --at :LABEL wants the name of a page\n";
        return 2;
      }
      // The name keeps its colon: ":MENU" is stored as ":MENU".
      x.atPage = at;
    } else {
      char* end = nullptr;
      double ms = std::strtod(at.c_str(), &end);
      // Written as !(ms >= 0) so that NaN is refused along with negative numbers. The upper limit
      // also stops infinity and keeps the product below in range: 1e12 ms is 1e18 ns, and an
      // int64_t holds about 9.2e18.
      if (end == at.c_str() || *end != '\0' || !(ms >= 0) || ms > 1e12) {
        err << "textshow: --at wants a show time in milliseconds or :LABEL, not \"" << at << "\"\n";
        return 2;
      }
      x.atNs = std::llround(ms * 1e6);
    }
  }
  // The dereference relies on IsMember above letting only three words through; a tier added there
  // must be known to ParseColorTier as well.
  if (!colors.empty()) x.colors = *ParseColorTier(colors);
  if (crf >= 0) x.crf = crf;
  // Options are in milliseconds and the exporter in nanoseconds: the default 4000 becomes
  // 4000000000.
  x.advanceNs = std::llround(advance * 1e6);
  x.speed = speed;
  // The validator refuses 0, so anything not above 0 is the untouched -1, and the exporter's own
  // default stands.
  if (idleLimit > 0) x.idleLimitNs = std::llround(idleLimit * 1e6);
  if (stopAfter >= 0) {
    o.stopAfterMs = stopAfter;
    x.totalNs = stopAfter * 1000000;
  }
  if (seed >= 0) o.seed = static_cast<uint32_t>(seed);
  x.title = std::filesystem::path(o.carrier).filename().string();
  // Progress is for a person watching; a redirected standard error gets none.
  x.progress = stderrIsTerminal && !quiet;

  auto show = std::make_unique<Show>();
  // m and e refer into the Show, so show must live until the last use of either, the summary
  // included.
  Machine& m = show->machine;
  ExportState& e = m.frontend->exporter;
  std::string error;
  // The exporter opens before the headless set-up, which for WAV is given a pointer to its sound
  // writer. A failed open is abandoned as well, in case part of it was done.
  if (!ExportOpen(e, x, error)) {
    err << "textshow: " << error << "\n";
    ExportAbandon(e);
    return 2;
  }
  // The headless run's set-up (its clock and --keys are the export's too),
  // with the export as the frontend.
  HeadlessOutputs outputs;
  if (x.format == ExportFormat::Wav) outputs.wav = &e.wav;
  if (!SetUpHeadlessShow(*show, o, outputs, error)) {
    ExportAbandon(e);
    err << "textshow: " << error << "\n";
    return 2;
  }
  // Set once the headless set-up is through and before the run starts, so the show plays with the
  // export as its frontend.
  m.frontend->kind = FrontendKind::Export;
  // A video takes the sound as the export's frontend, mixed as --wav mixes it.
  if (ExportTakesAudio(e)) AudioStart(m, nullptr);
  // Taken after the set-up and read again after ExportFinish: the reported speed covers playing
  // and finishing the file, not the checks.
  int64_t realStart = MonotonicNs();

  // Caught signals must be released on both ways out of the run: the one that never started and
  // the one that played.
  ExportCatchSignals();
  RunOutcome outcome = RunShowToEnd(*show, o);
  if (!outcome.started) {
    ExportReleaseSignals();
    ExportAbandon(e);
    err << "textshow: " << outcome.message << "\n";
    return 2;
  }
  // The last picture goes to the exporter while signals are still caught and before ExportFinish
  // closes the output: the show's end frame if it left one, otherwise the final state of the
  // machine.
  if (show->endFrame)
    FrontendPresent(*m.frontend, *show->endFrame);
  else
    PresentFinal(m);
  ExportReleaseSignals();

  // Looked at before the status, since an interrupted export is dropped whatever the show
  // returned.
  if (e.stop == ExportStop::Interrupted) {
    ExportAbandon(e);
    err << "textshow: the export was interrupted; nothing was written\n";
    CleanUpForFatalSignal();  // the demo's folder
    // With the default action restored, raising the signal again ends the process by that signal,
    // so the caller sees the true cause. That runs no destructors, which is why the clean-up
    // stands before it.
    signal(e.signal, SIG_DFL);
    raise(e.signal);
    // Reached only if the raised signal does not end the process; it follows the shell's
    // convention, 130 for SIGINT.
    return 128 + e.signal;
  }
  int status = outcome.status;
  std::string message = outcome.message;
  int64_t showNs = HeadlessNow(m.frontend->headless);
  // 4 is the headless run's early end, and the exporter's stop reason tells whether that end was
  // wanted. Statuses 1 and 3 come from the show itself and pass through unchanged.
  if (status == 4) {
    switch (e.stop) {
      case ExportStop::StopAfter:
      case ExportStop::Done:
        status = 0;  // the export ends where it was asked to
        break;
      // The status stays 4; only the message is replaced, to name the script line and the option
      // that would help. --advance never answers an INPUT, whereas any other wait gets stuck only
      // with --advance 0.
      case ExportStop::NoInputLeft:
        if (e.viewer.kind == ViewerWaitKind::Input)
          message = "the show waits for a choice at the INPUT of script line " + std::to_string(e.viewer.line) +
                    " and no key is left (give the choice in --keys)";
        else
          message = "the show waits for the viewer at script line " + std::to_string(e.viewer.line) +
                    " and no key is left (--advance 0)";
        break;
      case ExportStop::CameRound:
        status = 0;  // the show is whole: from here on it would repeat itself
        if (!quiet)
          err << "textshow: the show came back to the WAIT of script line " << e.viewer.line
              << " showing the same page; the export ends there\n";
        break;
      // No reason from the exporter: the run's status 4 and its message stand. Interrupted has
      // already returned above and is listed to complete the switch.
      case ExportStop::None:
      case ExportStop::Interrupted:
        break;
    }
  }
  // Finished even when the show ended in an error, so what had played until then is still written.
  // The show's message comes before any error of the file.
  bool finished = ExportFinish(e, m.frontend->headless, error);
  ReportEnd(*show, status, message, err);
  if (!finished) {
    err << "textshow: " << error << "\n";
    // The show's own failure outranks the file's: a 1 or 3 is kept, while 0 or 4 becomes 2.
    return status == 0 || status == 4 ? 2 : status;
  }
  // Printed for any finished file, also when the status is not 0. --quiet drops this line but not
  // ReportEnd's message.
  if (!quiet) PrintSummary(e, showNs, MonotonicNs() - realStart, err);
  return status;
}

}  // namespace textshow
