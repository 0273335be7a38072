// asciicast v2: a JSON header line, then one JSON array per event.
#include "frontends/export/cast.h"

#include "base/time_format.h"

namespace textshow {

namespace {

void WriteEvent(CastWriter& c, int64_t atNs, const char* code, std::string_view data) {
  std::string& line = c.line;
  line.clear();
  line += '[';
  line += FormatSeconds(atNs);
  line += ", \"";
  line += code;
  line += "\", ";
  AppendJsonUtf8String(line, data);
  line += "]\n";
  if (std::fwrite(line.data(), 1, line.size(), c.file) != line.size()) c.failed = true;
  ++c.events;
}

}  // namespace

void AppendJsonUtf8String(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + text.size() + text.size() / 4 + 2);
  out += '"';
  size_t plain = 0;  // the start of the run of bytes that need no escape
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (b != '"' && b != '\\' && b >= 0x20 && b != 0x7F) continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else {
      const char escape[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
      out.append(escape, sizeof escape);
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

std::string JsonUtf8String(std::string_view text) {
  std::string out;
  AppendJsonUtf8String(out, text);
  return out;
}

bool CastOpen(CastWriter& c, std::FILE* file, const CastOptions& o) {
  c.file = file;
  c.tier = o.tier;
  c.render = TermRenderState{};
  std::string header = "{\"version\": 2, \"width\": 80, \"height\": 25";
  if (!o.title.empty()) header += ", \"title\": " + JsonUtf8String(o.title);
  header += ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) c.failed = true;
  // Whole screen as the scrolling region, cursor hidden, no autowrap,
  // colours reset, screen cleared: what the renderer takes a terminal to be.
  WriteEvent(c, 0, "o", "\x1b[r\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J");
  return !c.failed;
}

void CastFrame(CastWriter& c, const Frame& frame, bool blinkVisible, int64_t atNs) {
  std::string bytes = RenderFrame(c.render, frame, kFrameColumns, kFrameRows, blinkVisible, c.tier);
  if (!bytes.empty()) WriteEvent(c, atNs, "o", bytes);
}

void CastMarker(CastWriter& c, int64_t atNs, std::string_view text) { WriteEvent(c, atNs, "m", text); }

bool CastClose(CastWriter& c, int64_t endNs) {
  WriteEvent(c, endNs, "o", "");
  return !c.failed;
}

}  // namespace textshow
