// Export format names.
#include "frontends/export/format.h"

#include <cctype>
#include <filesystem>

namespace textshow {

namespace {

// Turns export formats into lower-case names and back, with the switch below holding the
// spellings. Lookup by name compares the lower-cased input with the switch's name for each entry
// of this array, lookup by path goes through lookup by name, and the list joins the names in array
// order. A format missing here would be neither found by name nor listed.
constexpr ExportFormat kFormats[] = {ExportFormat::Gif,  ExportFormat::Png, ExportFormat::Mp4, ExportFormat::Webm,
                                     ExportFormat::Cast, ExportFormat::Pdf, ExportFormat::Wav, ExportFormat::Html};

}  // namespace

const char* ExportFormatName(ExportFormat f) {
  switch (f) {
    case ExportFormat::Gif:
      return "gif";
    case ExportFormat::Png:
      return "png";
    case ExportFormat::Mp4:
      return "mp4";
    case ExportFormat::Webm:
      return "webm";
    case ExportFormat::Cast:
      return "cast";
    case ExportFormat::Pdf:
      return "pdf";
    case ExportFormat::Wav:
      return "wav";
    case ExportFormat::Html:
      return "html";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  std::string lower;
  // tolower is undefined for negative values, which a plain char above 0x7F may have, hence the
  // cast.
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (ExportFormat f : kFormats)
    if (lower == ExportFormatName(f)) return f;
  return std::nullopt;
}

std::optional<ExportFormat> ExportFormatOfPath(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // No extension, or a bare dot as in "show.", leaves no name after the dot.
  if (ext.size() < 2) return std::nullopt;
  // "htm" is not a format name, so the lookup fails on it and it is mapped to Html here.
  if (ExportFormatNamed(std::string_view(ext).substr(1)) == std::nullopt && (ext == ".htm" || ext == ".HTM"))
    return ExportFormat::Html;
  return ExportFormatNamed(std::string_view(ext).substr(1));
}

std::string ExportFormatList() {
  std::string s;
  for (ExportFormat f : kFormats) {
    if (!s.empty()) s += ", ";
    s += ExportFormatName(f);
  }
  return s;
}

}  // namespace textshow
