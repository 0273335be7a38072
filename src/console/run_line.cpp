// Making the host command line of a RUN line.
#include "console/run_line.h"

#include <filesystem>

#include "console/files.h"

namespace textshow {

namespace {

// The command's first word is looked up as a program file and, if found, swapped for its quoted
// host path; the resulting line is then quoted again as a whole for the template.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The host file the first word of a command names, if any.
std::optional<std::string> ProgramFile(const FileSystemView& view, const std::string& word) {
  if (word.empty() || view.memory) return std::nullopt;
  // Only a dot after the last separator counts as an extension: ..\SHOW still gets the three
  // endings tried, after the bare word.
  std::string last = word.substr(word.find_last_of("\\:/") == std::string::npos ? 0 : word.find_last_of("\\:/") + 1);
  std::vector<std::string> names = {word};
  if (last.find('.') == std::string::npos)
    for (const char* ext : {".COM", ".EXE", ".BAT"}) names.push_back(word + ext);
  for (const std::string& name : names) {
    std::optional<std::string> path = ResolveDosPath(view, name);
    // With an error code passed, a failing file test yields false instead of throwing.
    std::error_code ec;
    if (path && std::filesystem::is_regular_file(*path, ec)) return path;
  }
  return std::nullopt;
}

}  // namespace

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string HostCommandLine(const FileSystemView& view, std::string_view runTemplate, std::string_view command) {
  std::string line(command);
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  // Leading blanks and arguments stay as written; a word that matches no file stays unquoted.
  if (std::optional<std::string> path = ProgramFile(view, line.substr(start, end - start)))
    line = line.substr(0, start) + ShellQuote(*path) + line.substr(end);
  if (runTemplate.empty()) return line;
  // Quotes already around the path are escaped here: 'a' b becomes ''\''a'\'' b'.
  std::string quoted = ShellQuote(line);
  std::string out;
  bool placed = false;
  // Only the template is scanned, so a {} inside the command stays literal.
  for (size_t i = 0; i < runTemplate.size(); ++i) {
    if (runTemplate[i] == '{' && i + 1 < runTemplate.size() && runTemplate[i + 1] == '}') {
      out += quoted;
      placed = true;
      ++i;
    } else {
      out += runTemplate[i];
    }
  }
  if (!placed) out += " " + quoted;
  return out;
}

}  // namespace textshow
