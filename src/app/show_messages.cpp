// The details standard error adds to a show message or a fatal error.
#include "app/show_messages.h"

#include "console/errors.h"
#include "console/files.h"
#include "engine/script_source.h"

#include <filesystem>

namespace textshow {

namespace {

// The DOS name in a "File NAME not found." message, or "".
std::string MissingFileName(const std::string& message) {
  const std::string start = "File ";
  size_t end = message.find(" not found.");
  if (message.rfind(start, 0) != 0 || end == std::string::npos || end <= start.size()) return "";
  return message.substr(start.size(), end - start.size());
}

// The command word a text command begins with, when it is one that needs
// a position first.
std::string PositionedCommand(const std::string& line) {
  for (const char* word : {"STYPE", "PRINT", "TYPE"}) {
    std::string w = word;
    if (line.rfind(w, 0) == 0) return w;
  }
  return "";
}

}  // namespace

std::string SearchedFolder(const FileSystemView& files, const std::string& dosName) {
  if (files.memory) return "the show's folder";
  size_t cut = dosName.find_last_of('\\');
  std::string folderPart;
  if (cut != std::string::npos)
    folderPart = dosName.substr(0, cut + 1);
  else if (dosName.size() >= 2 && dosName[1] == ':')
    folderPart = dosName.substr(0, 2);
  if (folderPart.empty()) return files.carrierDir.empty() ? "." : files.carrierDir;
  // The folder part as a name of its own: "." inside it, so that every
  // component must be an existing folder.
  std::string asName = folderPart + ".";
  std::optional<std::string> path = ResolveDosPath(files, asName);
  if (!path) return "";
  std::string folder = std::filesystem::path(*path).lexically_normal().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string MessageDetails(const Show& show, int status, const std::string& message) {
  if (status != 1 && status != 3) return "";
  std::string out;
  if (show.lineNumber > 0) out += "in script line " + std::to_string(show.lineNumber) + ": " + show.lineText + "\n";
  if (status == 1) {
    std::string name = MissingFileName(message);
    std::string folder = name.empty() ? "" : SearchedFolder(show.machine.files, name);
    if (!name.empty() && folder.empty())
      out += "textshow: " + name + ": no such folder under " + show.machine.files.carrierDir + "\n";
    else if (!name.empty())
      out += "textshow: " + name + " was looked for in " + folder + " (in any case; names longer than 8.3 also cut to 8.3)\n";
    return out;
  }
  std::string command = PositionedCommand(FoldLine(show.lineText));
  const PlayerSettings& s = show.settings;
  if (message == kIllegalFunctionCall && !command.empty() && (s.atRow < 1 || s.atColumn < 1))
    out += "textshow: " + command + " needs a position: AT row,column first (rows 1-25, columns 1-80)\n";
  return out;
}

}  // namespace textshow
