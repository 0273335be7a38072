// The formats a show can be exported to, by name and by file extension.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textshow {

enum class ExportFormat : uint8_t { Gif, Png, Mp4, Webm, Cast, Pdf, Wav, Html };

// The format of a --format name or an extension without its dot ("gif",
// "cast"), in any case; nothing for an unknown one.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The format a file name's extension says.
std::optional<ExportFormat> ExportFormatOfPath(const std::string& path);

// The format's name as --format takes it.
const char* ExportFormatName(ExportFormat f);

// The names of every format, comma-separated, for messages and help.
std::string ExportFormatList();

}  // namespace textshow
