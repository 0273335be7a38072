// textshow lint SCRIPT|CARRIER: reads the script as the player will (the
// bytes behind a carrier's image, or a bare script as play reads one), and
// prints the lint's findings in the compiler style or as JSON.
#include "app/lint_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/cli_parse.h"
#include "app/file_io.h"
#include "app/show_file.h"
#include "authoring/carrier.h"
#include "authoring/demo_sources.h"
#include "authoring/lint.h"
#include "base/cp437.h"
#include "engine/script_source.h"
#include "engine/trace.h"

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

// A bare script as the player reads it (UTF-8 beyond ASCII turned into
// code page 437, LF line ends where the script has no CR); what cannot be
// read goes into the input as a finding.
void ReadBareScript(const std::vector<uint8_t>& bytes, ScriptEncoding encoding, LintInput& in) {
  in.script = bytes;
  std::string notes, error;
  if (!PrepareBareScript(in.script, encoding, notes, error)) {
    // Play refuses it; the rest is checked as its bytes stand.
    in.encodingError = error;
    size_t at = error.find("line ");
    int line = 1, column = 1;
    if (at != std::string::npos && std::sscanf(error.c_str() + at, "line %d, column %d", &line, &column) == 2) {
      in.encodingErrorLine = line;
      in.encodingErrorColumn = column;
      size_t colon = error.find(": ", at);
      if (colon != std::string::npos) in.encodingError = error.substr(colon + 2);
    }
    in.script = bytes;
    notes.clear();
    PrepareBareScript(in.script, ScriptEncoding::Cp437, notes, error);
  }
  in.convertedLineEnds = notes.find("lines end with LF") != std::string::npos;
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
               "A carrier is read behind its MZ image, a bare script as play reads one (UTF-8 and LF line\n"
               "ends allowed). Files are looked up beside the script or carrier, and on the drives --drive\n"
               "maps, as play looks them up.\n"
               "Exit status: 0 no errors, 1 errors, 2 a bad command line or an unreadable file.",
               "textshow lint"};
  std::string file, format = "text", encoding = "auto";
  bool bare = false, rules = false;
  app.add_option("FILE", file, "the script source or the carrier to check")->type_name("SCRIPT|CARRIER");
  app.add_flag("--script", bare, "FILE is a bare script even though it begins with MZ");
  app.add_option("--format", format, "the report: text (one line a finding) or json (an array of objects)")
      ->type_name("text|json")
      ->check(CLI::IsMember({"text", "json"}));
  app.add_option("--encoding", encoding,
                 "a bare script's characters: cp437, utf-8, or auto (UTF-8 when it is UTF-8 beyond ASCII), as play"
                 " reads it")
      ->type_name("ENCODING")
      ->check(CLI::IsMember({"auto", "cp437", "utf-8", "utf8"}));
  std::vector<std::string> drives;
  app.add_option("--drive", drives, "map a DOS drive to a folder as play does: C=DIR (repeatable)")
      ->type_name("C=DIR")
      ->allow_extra_args(false);
  app.add_flag("--rules", rules, "list the rules with their severity and what each finds, and exit");
  if (auto status = Parse(app, args, out, err)) return *status;
  LintInput in;
  if (!ParseDriveOptions(drives, in.files.drives, err)) return 2;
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
  if (std::string error; !ReadFileBytes(file, bytes, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  FileKind kind = ClassifyBytes(bytes);
  // Play refuses these without --script; so does its lint.
  if (!bare && kind == FileKind::Empty) {
    err << "textshow: " << file << " is not a show: it is empty\n";
    return 2;
  }
  if (!bare && kind == FileKind::Binary) {
    err << "textshow: " << file << " is not a show: no DOS program header (a bare script needs --script)\n";
    return 2;
  }
  bool carrier = !bare && kind == FileKind::Carrier;
  if (carrier) {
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
    ReadBareScript(bytes, *ParseScriptEncoding(encoding), in);
  }
  std::filesystem::path dir = std::filesystem::path(file).parent_path();
  if (dir.empty()) dir = ".";
  in.files.carrierPath = file;
  in.files.carrierDir = dir.string();
  // A script in a source folder names the files its build makes.
  if (!carrier && IsSourceFolder(dir)) {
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
