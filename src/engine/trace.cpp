// Trace lines.
#include "engine/trace.h"

#include "base/cp437.h"
#include "base/time_format.h"

namespace textshow {

// Builds each trace record as a single string ending in a line feed, with the script text escaped
// byte by byte and the time and line number left unquoted.
std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    // Where char is signed, byte 80h would be negative and pass the test for control bytes below.
    uint8_t c = static_cast<uint8_t>(ch);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else if (c >= 0x80) {
      AppendUtf8(out, Cp437ToUnicode(c));
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string TraceJsonLine(int64_t atNs, int line, std::string_view text) {
  return "{\"t\": " + FormatMilliseconds(atNs) + ", \"line\": " + std::to_string(line) +
         ", \"text\": " + JsonString(text) + "}\n";
}

}  // namespace textshow
