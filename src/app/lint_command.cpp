// textshow lint SCRIPT|CARRIER: reads the script as the player will (the
// bytes behind a carrier's image, or a script source as `pack --crlf` and
// the demo's build turn it into one), and prints the lint's findings in
// the compiler style or as JSON.
#include "app/lint_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/cli_parse.h"
#include "app/carrier.h"
#include "app/file_io.h"
#include "authoring/demo_sources.h"
#include "authoring/dos_text.h"
#include "authoring/lint.h"
#include "authoring/utf8.h"
#include "engine/script_source.h"
#include "engine/trace.h"
#include "frontends/cp437.h"

namespace textshow {

namespace {

// Code page 437 bytes of a message (names and labels from the script) as
// UTF-8 for the terminal.
std::string ToUtf8(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F)
      out += c;
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

bool IsCarrier(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 2 && ((bytes[0] == 'M' && bytes[1] == 'Z') || (bytes[0] == 'Z' && bytes[1] == 'M'));
}

// A script source: UTF-8 with characters beyond ASCII becomes code page
// 437 (what the demo's build does), and lines ended by LF alone get CR LF
// (what pack --crlf does) when no line ends with CR LF already.
void ReadSource(const std::vector<uint8_t>& bytes, LintInput& in) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool ascii = std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; });
  size_t bad = 0;
  in.script = bytes;
  if (!ascii && DecodeUtf8(text, bad)) {
    std::string error;
    if (auto encoded = EncodeDosText(text, error)) {
      in.script = *encoded;
    } else {
      in.encodingError = error;
      int line = 1, column = 1;
      if (std::sscanf(error.c_str(), "line %d, column %d", &line, &column) == 2) {
        in.encodingErrorLine = line;
        in.encodingErrorColumn = column;
        in.encodingError = error.substr(error.find(": ") + 2);
      }
    }
  }
  bool anyCrLf = false;
  for (size_t i = 1; i < in.script.size(); ++i)
    if (in.script[i] == '\n' && in.script[i - 1] == '\r') anyCrLf = true;
  if (!anyCrLf && HasBareLineFeeds(in.script)) {
    in.script = WithCrLf(in.script);
    in.convertedLineEnds = true;
  }
}

// Whether a folder is a show's source folder (screens in the text form,
// library folders, a list of sounds), which the demo's build turns into
// the files the show plays.
bool IsSourceFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir / "screens", ec) || std::filesystem::exists(dir / "sounds.txt", ec)) return true;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string ext = e.path().extension().string();
    if (e.is_directory(ec) && (ext == ".lbr" || ext == ".LBR")) return true;
  }
  return false;
}

// The files a source folder's build makes, as a folder in memory.
bool BuildInMemory(const std::filesystem::path& source, FileSystemView& view, std::string& error) {
  ShowSources sources;
  if (!BuildShowSources(source, sources, error)) return false;
  auto files = std::make_shared<std::vector<MemoryFile>>();
  for (const NamedFile& f : sources.texts) files->push_back(MemoryFile{f.name, f.bytes});
  for (const NamedFile& f : sources.binary) files->push_back(MemoryFile{f.name, f.bytes});
  view.memory = files;
  return true;
}

}  // namespace

int RunLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Check a show's script the way the player reads it, and report what it will do differently\n"
               "from what was most likely meant, as FILE:LINE:COLUMN: error|warning|note: message [rule].\n"
               "A carrier is read behind its MZ image; a script source may be UTF-8 and end its lines\n"
               "with LF (as pack --crlf takes it). Files are looked up beside the script or carrier.\n"
               "Exit status: 0 no errors, 1 errors, 2 a bad command line or an unreadable file.",
               "textshow lint"};
  std::string file, format = "text";
  bool bare = false, rules = false;
  app.add_option("FILE", file, "the script source or the carrier to check")->type_name("SCRIPT|CARRIER");
  app.add_flag("--script", bare, "FILE is a bare script even though it begins with MZ");
  app.add_option("--format", format, "the report: text (one line a finding) or json (an array of objects)")
      ->type_name("text|json")
      ->check(CLI::IsMember({"text", "json"}));
  app.add_flag("--rules", rules, "list the rules with their severity and what each finds, and exit");
  if (auto status = Parse(app, args, out, err)) return *status;
  if (rules) {
    for (const LintRule& r : LintRules())
      out << r.name << " (" << LintSeverityName(r.severity) << "): " << r.summary << "\n";
    return 0;
  }
  if (file.empty()) {
    err << "textshow: lint needs a SCRIPT or CARRIER (textshow lint --help)\n";
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes)) {
    err << "textshow: cannot read " << file << "\n";
    return 2;
  }
  LintInput in;
  if (!bare && IsCarrier(bytes)) {
    if (bytes.size() < 6) {
      err << "textshow: " << file << " is shorter than an MZ header\n";
      return 2;
    }
    int64_t start = ScriptStartFromHeader(bytes.data());
    if (start < 0 || start > static_cast<int64_t>(bytes.size())) {
      err << "textshow: the header of " << file << " points outside the file; it holds no script\n";
      return 2;
    }
    in.script.assign(bytes.begin() + start, bytes.end());
  } else {
    ReadSource(bytes, in);
  }
  std::filesystem::path dir = std::filesystem::path(file).parent_path();
  if (dir.empty()) dir = ".";
  in.files.carrierPath = file;
  in.files.carrierDir = dir.string();
  // A script in a source folder names the files its build makes.
  if (!IsCarrier(bytes) && IsSourceFolder(dir)) {
    std::string error;
    if (!BuildInMemory(dir, in.files, error)) {
      err << "textshow: " << error << "\n";
      return 1;
    }
  }
  std::vector<LintDiagnostic> found = LintScript(in);
  bool errors = false;
  if (format == "json") out << "[";
  bool first = true;
  for (const LintDiagnostic& d : found) {
    errors = errors || d.severity == LintSeverity::Error;
    if (format == "json") {
      out << (first ? "\n" : ",\n") << "  {\"file\": " << JsonString(file) << ", \"line\": " << d.line
          << ", \"column\": " << d.column << ", \"severity\": \"" << LintSeverityName(d.severity)
          << "\", \"rule\": \"" << d.rule << "\", \"message\": " << JsonString(d.message) << "}";
    } else {
      out << file << ":" << d.line << ":" << d.column << ": " << LintSeverityName(d.severity) << ": "
          << ToUtf8(d.message) << " [" << d.rule << "]\n";
    }
    first = false;
  }
  if (format == "json") out << (first ? "]\n" : "\n]\n");
  return errors ? 1 : 0;
}

}  // namespace textshow
