// The show's page assembled from the player, the template and the files.
#include "frontends/export/html_page.h"

#include <cstdio>

namespace textshow {

namespace {

// A script's text made safe inside a <script> element: no "</script" can
// end it early (the player's and the page's scripts are our own, but the
// rule costs nothing).
std::string ScriptText(std::string_view js) {
  std::string out;
  out.reserve(js.size());
  for (size_t i = 0; i < js.size(); ++i) {
    if (js[i] == '<' && i + 1 < js.size() && js[i + 1] == '/') {
      // In a JavaScript string "\/" means "/", so the string keeps its value while the page's HTML
      // parser no longer sees an end tag. The slash is written here, so the index steps past it.
      out += "<\\/";
      ++i;
    } else {
      out += js[i];
    }
  }
  return out;
}

}  // namespace

std::string Base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four digits for each group of three bytes, the last group rounded up: 4 bytes give (4 + 2) / 3
  // * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Each byte goes through uint8_t first, since a negative char would spread its sign over the
    // higher bits. "Man" makes 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                 static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 | static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left, and the missing ones count as zero bits. "M" gives 19 and 16,
    // then padding: "TQ=="; "Ma" gives "TWE=".
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string ScriptJsonString(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      // Bytes from 0x80 up pass unchanged, so UTF-8 text stays as it is.
      out += ch;
    }
  }
  out += '"';
  return out;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        // The input is read once and the output never again, so the ampersands added here are not
        // escaped a second time; an input of "&lt;" becomes "&amp;lt;".
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ShowPageHtml(const WebPlayerFiles& player, const ShowPageContent& content) {
  // An empty result means that no page could be made. pageJs is not required: when it is empty,
  // its placeholder is replaced by nothing.
  if (player.playerJs.empty() || player.playerWasm.empty() || player.pageHtml.empty()) return "";
  std::string show = "{\"title\": " + ScriptJsonString(content.title) +
                     ", \"carrier\": " + ScriptJsonString(content.carrierPath) +
                     ", \"options\": " + std::to_string(content.options) +
                     ", \"seed\": " + std::to_string(content.seed) + ", \"drives\": [";
  for (size_t i = 0; i < content.drives.size(); ++i) {
    const PageDrive& d = content.drives[i];
    show += std::string(i ? ", " : "") + "{\"letter\": " + ScriptJsonString(std::string(1, d.letter)) +
            ", \"folder\": " + ScriptJsonString(d.folder) + "}";
  }
  show += "], \"files\": [";
  for (size_t i = 0; i < content.files.size(); ++i) {
    const PageFile& f = content.files[i];
    if (i) show += ", ";
    show += "{\"path\": " + ScriptJsonString(f.path);
    // A drive of 0 leaves the key out of the file's entry.
    if (f.drive) show += ", \"drive\": " + ScriptJsonString(std::string(1, f.drive));
    // Base64 digits include no quote, backslash or '<', so the data goes between the quotes
    // without escaping.
    show += ", \"data\": \"" +
            Base64(std::string_view(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size())) + "\"}";
  }
  show += "]}";
  struct Part {
    std::string_view placeholder;
    std::string text;
  };
  const Part parts[] = {
      {"@TITLE@", HtmlEscape(content.title)},
      {"@SHOW@", show},
      {"@WASM@", Base64(player.playerWasm)},
      {"@PLAYER_JS@", ScriptText(player.playerJs)},
      {"@PAGE_JS@", ScriptText(player.pageJs)},
  };
  // The placeholders come in this order in the template; each is replaced
  // once, and nothing put in is searched again.
  std::string_view rest = player.pageHtml;
  std::string page;
  for (const Part& p : parts) {
    // The search covers only the template after the previous placeholder, so one that is missing
    // or out of order is not found and the whole page is given up.
    size_t at = rest.find(p.placeholder);
    if (at == std::string_view::npos) return "";
    page.append(rest.substr(0, at));
    page += p.text;
    rest.remove_prefix(at + p.placeholder.size());
  }
  page.append(rest);
  return page;
}

}  // namespace textshow
