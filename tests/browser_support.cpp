// Headless Chromium over the DevTools protocol (--remote-debugging-pipe:
// JSON messages ended by a NUL byte on file descriptors 3 and 4).
#include "browser_support.h"

#include <fcntl.h>
#include <poll.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/cp437.h"

namespace textshow::testing {

namespace {

// Starts a headless browser, sends it commands as JSON over one pipe and reads the answers from
// another. StartBrowser comes first: it fills the Browser with the process id, the descriptors and
// the page session that later calls share. BrowserCall carries every command: it writes a numbered
// message, then takes messages from ReadMessage and parses them with ParseJson, which runs Reader,
// until the answer with that number arrives. Evaluate, Screenshot, PressKey and ClickAt build on
// it, and WaitUntilTrue polls Evaluate. A call that fails returns false or an empty optional.
// StopBrowser ends the process and deletes its files.
struct Reader {
  const std::string& s;
  // Index of the next unread byte. A failed String or Value may leave it partway through the text,
  // so a false result ends the whole parse.
  size_t i = 0;

  void Blank() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }

  // Moves i only on a match, so Value can try one word after another from the same place.
  bool Literal(const char* word) {
    size_t n = std::strlen(word);
    if (s.compare(i, n, word) != 0) return false;
    i += n;
    return true;
  }

  // Needs four characters to be left; with fewer it fails and i stays put.
  bool Hex4(uint32_t& v) {
    if (i + 4 > s.size()) return false;
    v = static_cast<uint32_t>(std::stoul(s.substr(i, 4), nullptr, 16));
    i += 4;
    return true;
  }

  // Appends the decoded text to out, starting at the opening quote and ending just past the
  // closing one. Text that ends before the closing quote is a failure.
  bool String(std::string& out) {
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) return false;
      char e = s[i++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && Literal("\\u")) {
            uint32_t low = 0;
            if (!Hex4(low)) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, static_cast<char32_t>(cp));
          break;
        }
        // Covers the quote, backslash and slash, which stand for themselves after a backslash.
        default: out += e;
      }
    }
    if (i >= s.size()) return false;
    ++i;
    return true;
  }

  // Recursive descent: objects and arrays call Value again for each member. It sets only the
  // members of v that the value's type needs, so callers pass a fresh Json.
  bool Value(Json& v) {
    Blank();
    if (i >= s.size()) return false;
    char c = s[i];
    if (c == '{') {
      v.type = Json::Type::Object;
      ++i;
      Blank();
      // The empty object is handled before the loop, because the loop insists on a key.
      if (i < s.size() && s[i] == '}') return ++i, true;
      while (true) {
        Blank();
        std::string key;
        if (!String(key)) return false;
        Blank();
        if (i >= s.size() || s[i] != ':') return false;
        ++i;
        Json item;
        if (!Value(item)) return false;
        v.fields.emplace_back(std::move(key), std::move(item));
        Blank();
        if (i < s.size() && s[i] == ',') { ++i; continue; }
        if (i < s.size() && s[i] == '}') return ++i, true;
        return false;
      }
    }
    if (c == '[') {
      v.type = Json::Type::Array;
      ++i;
      Blank();
      if (i < s.size() && s[i] == ']') return ++i, true;
      while (true) {
        Json item;
        if (!Value(item)) return false;
        v.items.push_back(std::move(item));
        Blank();
        if (i < s.size() && s[i] == ',') { ++i; continue; }
        if (i < s.size() && s[i] == ']') return ++i, true;
        return false;
      }
    }
    if (c == '"') {
      v.type = Json::Type::String;
      return String(v.string);
    }
    if (Literal("true")) { v.type = Json::Type::Bool; v.boolean = true; return true; }
    if (Literal("false")) { v.type = Json::Type::Bool; return true; }
    if (Literal("null")) return true;
    // What is left must be a number. The run of number characters is cut out first and then
    // converted, so "-1.5e3," gives -1500 and leaves i on the comma. An empty run means that no
    // value starts here.
    size_t start = i;
    while (i < s.size() && (std::strchr("+-.eE", s[i]) || (s[i] >= '0' && s[i] <= '9'))) ++i;
    if (i == start) return false;
    v.type = Json::Type::Number;
    v.number = std::strtod(s.substr(start, i - start).c_str(), nullptr);
    return true;
  }
};

// write may take only part of the data, so the loop goes on from the count already written; an
// interrupted call is repeated.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The next message from the browser, waiting until the deadline.
std::optional<std::string> ReadMessage(Browser& b, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    // One read can bring several messages or part of one, so the buffer lives in the Browser
    // between calls. With "A", NUL, "B" in it, A is returned and B waits for the rest of its
    // message.
    size_t nul = b.buffer.find('\0');
    if (nul != std::string::npos) {
      std::string m = b.buffer.substr(0, nul);
      b.buffer.erase(0, nul + 1);
      return m;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is worked out again on each pass, so interruptions and partial messages do not
    // extend the deadline.
    if (left.count() <= 0) return std::nullopt;
    pollfd p{b.fromBrowser, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    char chunk[65536];
    ssize_t n = read(b.fromBrowser, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that the browser has closed its end of the pipe.
    if (n <= 0) return std::nullopt;
    b.buffer.append(chunk, static_cast<size_t>(n));
  }
}

// The last 2000 bytes at most, to go into error texts; a log that cannot be read gives an empty
// string.
std::string LogTail(const Browser& b) {
  std::ifstream in(b.log);
  std::stringstream s;
  s << in.rdbuf();
  std::string t = s.str();
  return t.size() > 2000 ? t.substr(t.size() - 2000) : t;
}

}  // namespace

// The first field with that key, or null; a value without fields also gives null. The pointer
// leads into this Json and is valid only while it lives unchanged.
const Json* Json::Get(const std::string& key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return &v;
  return nullptr;
}

// Parses the first value in the text; whatever follows it is not looked at.
std::optional<Json> ParseJson(const std::string& text) {
  Reader r{text};
  Json v;
  if (!r.Value(v)) return std::nullopt;
  return v;
}

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string FindChromium() {
  // A non-empty variable is taken as given, without a search or a check that the file exists.
  if (const char* named = std::getenv("TEXTSHOW_CHROMIUM"); named && *named) return named;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  std::vector<std::string> folders;
  while (std::getline(dirs, dir, ':')) folders.push_back(dir);
  // The name is the outer loop, so "chromium" in the last folder of PATH is preferred to
  // "google-chrome" in the first.
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    for (const std::string& d : folders) {
      std::string p = d + "/" + name;
      if (access(p.c_str(), X_OK) == 0) return p;
    }
  }
  return "";
}

// On failure after the fork, b already holds the process, the pipes and the folder, so StopBrowser
// can still release them.
bool StartBrowser(Browser& b, std::string& error, int width, int height) {
  std::string chromium = FindChromium();
  if (chromium.empty()) {
    error = "no chromium";
    return false;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "textshow-browser-XXXXXX").string();
  // mkdtemp replaces the X characters in tmpl itself, so the name is final only after this call.
  if (!mkdtemp(tmpl.data())) {
    error = "no temporary folder";
    return false;
  }
  b.profile = tmpl;
  b.log = tmpl + ".log";
  int down[2], up[2];
  // Close-on-exec keeps the test's own ends out of the browser. If it inherited the write end of
  // its input, it would not see end of file when the test closes that pipe.
  if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0) {
    error = "no pipe";
    return false;
  }
  std::vector<std::string> args = {chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                    "--disable-background-networking", "--disable-component-update",
                                    "--disable-sync", "--user-data-dir=" + b.profile, "--remote-debugging-pipe",
                                    "--autoplay-policy=no-user-gesture-required", "--mute-audio",
                                    "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
  // Chromium refuses to run as root with its sandbox on.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("about:blank");
  pid_t pid = fork();
  if (pid == 0) {
    // The protocol's pipe on descriptors 3 and 4 (moved out of the way
    // first, so that no dup2 closes the other end).
    int in = fcntl(down[0], F_DUPFD, 10), out = fcntl(up[1], F_DUPFD, 10);
    // A descriptor made by dup2 is not close-on-exec, so 3 and 4 stay open through execv.
    dup2(in, 3);
    dup2(out, 4);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    int log = open(b.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit leaves without running the exit handlers or flushing the
    // buffers copied from the test process.
    _exit(127);
  }
  // The child's ends are closed here; if the test kept up[1], read would not report end of file
  // after the browser dies.
  close(down[0]);
  close(up[1]);
  if (pid < 0) {
    close(down[1]);
    close(up[0]);
    error = "cannot start " + chromium;
    return false;
  }
  b.pid = pid;
  b.toBrowser = down[1];
  b.fromBrowser = up[0];
  // There is no page session yet, so the calls up to the attach pass false for toPage and address
  // the browser itself.
  std::optional<Json> target = BrowserCall(b, "Target.getTargets", "{}", error, false);
  if (!target) return false;
  std::string targetId;
  if (const Json* infos = target->Get("targetInfos"))
    for (const Json& t : infos->items)
      if (const Json* type = t.Get("type"); type && type->string == "page") targetId = t.Get("targetId")->string;
  // A browser that lists no page gets a new one.
  if (targetId.empty()) {
    std::optional<Json> made = BrowserCall(b, "Target.createTarget", "{\"url\": \"about:blank\"}", error, false);
    if (!made) return false;
    targetId = made->Get("targetId")->string;
  }
  std::optional<Json> attached = BrowserCall(
      b, "Target.attachToTarget", "{\"targetId\": " + JsonQuote(targetId) + ", \"flatten\": true}", error, false);
  if (!attached || !attached->Get("sessionId")) return false;
  // From here on, calls meant for the page carry this session id. With "flatten" they share the
  // one pipe with the browser's own messages.
  b.session = attached->Get("sessionId")->string;
  // At a scale factor of 1, one CSS pixel is one pixel of a screenshot.
  std::string metrics = "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
                        ", \"deviceScaleFactor\": 1, \"mobile\": false}";
  return BrowserCall(b, "Emulation.setDeviceMetricsOverride", metrics, error) &&
         BrowserCall(b, "Page.enable", "{}", error) && BrowserCall(b, "Runtime.enable", "{}", error);
}

// Asks the browser to close, then polls for its exit 100 times at 50 ms, about 5 seconds, before
// killing it. waitpid also reaps the child, so no zombie stays behind. The process id and the
// descriptors end at -1, so a second call skips those steps.
void StopBrowser(Browser& b) {
  if (b.pid > 0) {
    std::string error;
    BrowserCall(b, "Browser.close", "{}", error, false, std::chrono::seconds(5));
    for (int i = 0; i < 100; ++i) {
      if (waitpid(b.pid, nullptr, WNOHANG) == b.pid) {
        b.pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (b.pid > 0) {
      kill(b.pid, SIGKILL);
      waitpid(b.pid, nullptr, 0);
      b.pid = -1;
    }
  }
  if (b.toBrowser >= 0) close(b.toBrowser);
  if (b.fromBrowser >= 0) close(b.fromBrowser);
  b.toBrowser = b.fromBrowser = -1;
  // With an error code, remove_all and remove report trouble there and do not throw.
  std::error_code ec;
  if (!b.profile.empty()) std::filesystem::remove_all(b.profile, ec);
  if (!b.log.empty()) std::filesystem::remove(b.log, ec);
}

std::optional<Json> BrowserCall(Browser& b, const std::string& method, const std::string& paramsJson,
                                std::string& error, bool toPage, std::chrono::milliseconds limit) {
  // A fresh number for each call: a late answer to a call that timed out cannot be taken for this
  // one's.
  int id = b.nextId++;
  std::string message = "{\"id\": " + std::to_string(id) + ", \"method\": " + JsonQuote(method) +
                        ", \"params\": " + paramsJson;
  if (toPage && !b.session.empty()) message += ", \"sessionId\": " + JsonQuote(b.session);
  message += "}";
  message += '\0';
  if (!WriteAll(b.toBrowser, message)) {
    error = method + ": the browser went away\n" + LogTail(b);
    return std::nullopt;
  }
  // The limit covers the whole wait, however many events arrive before the answer.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    std::optional<std::string> reply = ReadMessage(b, deadline);
    if (!reply) {
      error = method + ": no answer from the browser\n" + LogTail(b);
      return std::nullopt;
    }
    std::optional<Json> j = ParseJson(*reply);
    if (!j) continue;
    const Json* rid = j->Get("id");
    if (!rid || static_cast<int>(rid->number) != id) continue;  // an event, or an older answer
    if (const Json* e = j->Get("error")) {
      const Json* text = e->Get("message");
      error = method + ": " + (text ? text->string : *reply);
      return std::nullopt;
    }
    const Json* result = j->Get("result");
    // An answer without a result counts as success and gives a default Json, so an empty optional
    // always means failure.
    return result ? *result : Json{};
  }
}

// The browser waits for a promise to settle and sends the value itself, not a reference to it. A
// script exception arrives inside a successful answer, so it is looked for separately and turned
// into an error.
std::optional<Json> Evaluate(Browser& b, const std::string& expression, std::string& error) {
  std::optional<Json> r = BrowserCall(
      b, "Runtime.evaluate",
      "{\"expression\": " + JsonQuote(expression) + ", \"returnByValue\": true, \"awaitPromise\": true}", error);
  if (!r) return std::nullopt;
  if (const Json* thrown = r->Get("exceptionDetails")) {
    const Json* text = thrown->Get("text");
    const Json* ex = thrown->Get("exception");
    const Json* desc = ex ? ex->Get("description") : nullptr;
    error = expression + ": " + (desc ? desc->string : text ? text->string : "exception");
    return std::nullopt;
  }
  const Json* result = r->Get("result");
  const Json* value = result ? result->Get("value") : nullptr;
  // An expression that yields undefined has no "value" and gives a default Json.
  return value ? *value : Json{};
}

// Only the boolean true ends the wait; a number such as 1 does not. A failed evaluation is
// retried, since a page still loading may not have the objects yet, and the last outcome goes into
// the final error. After success, error may still hold the text of an earlier try.
bool WaitUntilTrue(Browser& b, const std::string& expression, std::chrono::milliseconds limit, std::string& error) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::string last;
  while (std::chrono::steady_clock::now() < deadline) {
    std::optional<Json> v = Evaluate(b, expression, error);
    if (v && v->type == Json::Type::Bool && v->boolean) return true;
    last = v ? "false" : error;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = "never true: " + expression + " (" + last + ")";
  return false;
}

std::string DecodeBase64(const std::string& text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
          : c == '+' ? 62 : c == '/' ? 63 : -1;
    // Padding and line breaks are skipped.
    if (v < 0) continue;
    // Each character adds 6 bits, and a byte is taken as soon as 8 are there. "TQ==" gives 19 and
    // 16: acc is 1232 with 12 bits, 1232 >> 4 is 77, "M", and the 4 spare bits are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::optional<RgbImage> Screenshot(Browser& b, int x, int y, int width, int height, std::string& error) {
  std::string clip = "{\"format\": \"png\", \"clip\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
                     ", \"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
                     ", \"scale\": 1}}";
  std::optional<Json> r = BrowserCall(b, "Page.captureScreenshot", clip, error);
  if (!r || !r->Get("data")) return std::nullopt;
  std::string png = DecodeBase64(r->Get("data")->string);
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified interface requires a zeroed struct with the version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    error = "screenshot: not a PNG";
    return std::nullopt;
  }
  // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it: three
  // bytes per pixel here.
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    error = "screenshot: cannot decode the PNG";
    return std::nullopt;
  }
  return out;
}

// A key that types a character sends its text with "keyDown"; one without text, such as an arrow,
// sends "rawKeyDown". The key is released only if the press was accepted.
bool PressKey(Browser& b, const std::string& key, const std::string& code, const std::string& text, int keyCode,
              std::string& error) {
  std::string common = "\"key\": " + JsonQuote(key) + ", \"code\": " + JsonQuote(code) +
                       ", \"windowsVirtualKeyCode\": " + std::to_string(keyCode);
  std::string down = "{\"type\": \"" + std::string(text.empty() ? "rawKeyDown" : "keyDown") + "\", " + common +
                     (text.empty() ? "" : ", \"text\": " + JsonQuote(text)) + "}";
  return BrowserCall(b, "Input.dispatchKeyEvent", down, error) &&
         BrowserCall(b, "Input.dispatchKeyEvent", "{\"type\": \"keyUp\", " + common + "}", error);
}

// The pointer moves first, so the page sees it arrive at x, y before the press. The && chain stops
// at the first call that fails.
bool ClickAt(Browser& b, int x, int y, const std::string& button, std::string& error) {
  std::string at = "\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y);
  return BrowserCall(b, "Input.dispatchMouseEvent", "{\"type\": \"mouseMoved\", " + at + "}", error) &&
         BrowserCall(b, "Input.dispatchMouseEvent",
                     "{\"type\": \"mousePressed\", " + at + ", \"button\": " + JsonQuote(button) + ", \"clickCount\": 1}",
                     error) &&
         BrowserCall(b, "Input.dispatchMouseEvent",
                     "{\"type\": \"mouseReleased\", " + at + ", \"button\": " + JsonQuote(button) + ", \"clickCount\": 1}",
                     error);
}

}  // namespace textshow::testing
