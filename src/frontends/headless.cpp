// The headless frontend: virtual time, scripted input, recorded frames.
#include "frontends/headless.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "base/time_format.h"
#include "frontends/dump.h"
#include "frontends/monotonic.h"
#include "frontends/pc_keys.h"

namespace textshow {

namespace {

// Plays a scripted list of keys and clicks against a clock that is either a plain counter or the
// monotonic clock, and writes the frames that changed. ParseKeyList turns text into events, and
// HeadlessSetEvents splits them into a timed and an untimed queue. Waiting and polling move an
// index along each queue, so an event is delivered once. On virtual time nothing passes until
// HeadlessWait moves the counter, which makes runs repeatable.
struct NamedKey {
  const char* name;
  uint8_t ascii;
  uint8_t scan;
};

// The names of a --keys list and their PC keystrokes (extended keys have
// ascii 0).
constexpr NamedKey kNamedKeys[] = {
    {"Esc", kCharEsc, kScanEsc},
    {"Enter", kCharEnter, kScanEnter},
    {"Space", ' ', kScanSpace},
    {"Tab", kCharTab, kScanTab},
    {"Backspace", kCharBackspace, kScanBackspace},
    {"Comma", ',', kScanComma},
    {"Up", 0, kScanUp},
    {"Down", 0, kScanDown},
    {"Left", 0, kScanLeft},
    {"Right", 0, kScanRight},
    {"PgUp", 0, kScanPgUp},
    {"PgDn", 0, kScanPgDn},
    {"Home", 0, kScanHome},
    {"End", 0, kScanEnd},
    {"Ins", 0, kScanIns},
    {"Del", 0, kScanDel},
    {"F1", 0, kScanF1},
    {"F2", 0, kScanF2},
    {"F3", 0, kScanF3},
    {"F4", 0, kScanF4},
    {"F5", 0, kScanF5},
    {"F6", 0, kScanF6},
    {"F7", 0, kScanF7},
    {"F8", 0, kScanF8},
    {"F9", 0, kScanF9},
    {"F10", 0, kScanF10},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower needs a value in the range of unsigned char, and a plain char may be negative, hence
    // the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}


// Reads "1500" or "12.5" as nanoseconds.
std::optional<int64_t> ParseMilliseconds(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t whole = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    whole = whole * 10 + (text[i] - '0');
    // Tested after every digit, so neither this loop nor the multiplication by 1000000 below can
    // overflow: the largest result is 10^18.
    if (whole > 1000000000000LL) return std::nullopt;
  }
  if (i == 0) return std::nullopt;
  int64_t ns = whole * 1000000;
  if (i < text.size()) {
    if (text[i] != '.') return std::nullopt;
    ++i;
    // The first decimal is worth 100000 ns: "12.5" gives 12000000 + 5 * 100000 = 12500000. After
    // six decimals the scale is 0, so further digits are still checked but add nothing.
    int64_t scale = 100000;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
      ns += (text[i] - '0') * scale;
      scale /= 10;
    }
  }
  return ns;
}

}  // namespace

std::optional<InputEvent> KeyNameEvent(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (SameName(name, k.name)) return PcKeyEvent(k.ascii, k.scan);
  struct Button {
    const char* name;
    uint8_t bits;
  };
  for (Button b : {Button{"MouseLeft", 1}, Button{"MouseRight", 2}, Button{"MouseMiddle", 4}})
    if (SameName(name, b.name)) return PcMouseClick(b.bits);
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    // A single character keeps its case, unlike the names above, and carries scan code 0. A space
    // lies outside this range and has to be written as a name.
    if (c >= 33 && c <= 126) return PcKeyEvent(c, 0);
  }
  return std::nullopt;
}

// An empty list is valid and gives no events, but an empty item, as in "Enter,,Esc", fails as an
// unknown key. Commas always separate, so the comma key is written by name.
std::optional<std::vector<ScheduledEvent>> ParseKeyList(std::string_view list, std::string& error) {
  std::vector<ScheduledEvent> out;
  if (list.empty()) return out;
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    std::string_view item = list.substr(start, comma == std::string_view::npos ? list.size() - start : comma - start);
    ScheduledEvent ev;
    if (!item.empty() && item[0] == '@') {
      size_t colon = item.find(':');
      if (colon == std::string_view::npos) {
        error = "a timed key needs the form @MS:KEY: \"" + std::string(item) + "\"";
        return std::nullopt;
      }
      // In "@1500:Esc" the colon is at 5, so four characters after the @ are the time. Only the
      // first colon splits, so "@5::" is the colon key at 5 ms.
      auto ms = ParseMilliseconds(item.substr(1, colon - 1));
      if (!ms) {
        error = "not a time in milliseconds: \"" + std::string(item.substr(1, colon - 1)) + "\"";
        return std::nullopt;
      }
      ev.atNs = *ms;
      item = item.substr(colon + 1);
    }
    auto e = KeyNameEvent(item);
    if (!e) {
      error = "unknown key name \"" + std::string(item) + "\"";
      return std::nullopt;
    }
    ev.event = *e;
    out.push_back(ev);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

InputEvent GoOnKey(ViewerWaitKind kind) {
  switch (kind) {
    case ViewerWaitKind::Wait:
      return PcKeyEvent(0, kScanPgDn);  // the next page
    case ViewerWaitKind::Pause:
    case ViewerWaitKind::Sleep:
    case ViewerWaitKind::Input:
      break;
  }
  return PcKeyEvent(' ', kScanSpace);
}

void HeadlessSetEvents(HeadlessState& h, const std::vector<ScheduledEvent>& events) {
  h.untimed.clear();
  h.timed.clear();
  for (const ScheduledEvent& e : events) {
    if (e.atNs)
      h.timed.push_back(e);
    else
      h.untimed.push_back(e.event);
  }
  // HeadlessPoll stops at the first event still in the future, so the queue must ascend.
  std::stable_sort(h.timed.begin(), h.timed.end(),
                   [](const ScheduledEvent& a, const ScheduledEvent& b) { return *a.atNs < *b.atNs; });
  h.nextTimed = 0;
  h.nextUntimed = 0;
  // realtime must be set before this call, as event times and deadlines count from this origin.
  if (h.realtime) h.realOriginNs = MonotonicNs();
}

int64_t HeadlessNow(HeadlessState& h) {
  if (h.realtime) h.nowNs = MonotonicNs() - h.realOriginNs;
  return h.nowNs;
}

std::string FrameJsonLine(int64_t atNs, const std::array<uint16_t, kFrameCells>& cells) {
  std::string line = "{\"t\": " + FormatMilliseconds(atNs) + ", \"cells\": \"";
  line.reserve(line.size() + kFrameCells * 4 + 4);
  AppendCellsHex(line, cells, 0, kFrameCells);
  line += "\"}\n";
  return line;
}

void HeadlessPresent(HeadlessState& h, const Frame& frame) {
  // The hex of the frame recorded last is kept: only the cells that
  // changed since are written out again (which says whether any did).
  if (h.anyRecorded) {
    bool changed = h.frames ? UpdateCellsHex(h.recordedHex, h.lastRecorded, frame.cells) : frame.cells != h.lastRecorded;
    if (!changed) return;
  } else if (h.frames) {
    // The full hex is built on the first frame only, so h.frames has to be set before that; later
    // calls just patch this string.
    h.recordedHex.clear();
    AppendCellsHex(h.recordedHex, frame.cells, 0, kFrameCells);
  }
  if (h.frames) {
    std::string head = "{\"t\": " + FormatMilliseconds(HeadlessNow(h)) + ", \"cells\": \"";
    std::fwrite(head.data(), 1, head.size(), h.frames);
    std::fwrite(h.recordedHex.data(), 1, h.recordedHex.size(), h.frames);
    std::fwrite("\"}\n", 1, 3, h.frames);
  }
  // Must stay in step with recordedHex, since the next call compares against it to find the cells
  // to patch.
  h.lastRecorded = frame.cells;
  h.anyRecorded = true;
}

// Hands over every timed event due by now, including one due exactly now. It neither moves the
// virtual clock nor touches the untimed events.
WaitOutcome HeadlessPoll(HeadlessState& h) {
  WaitOutcome out;
  int64_t now = HeadlessNow(h);
  while (h.nextTimed < h.timed.size() && *h.timed[h.nextTimed].atNs <= now)
    out.events.push_back(h.timed[h.nextTimed++].event);
  return out;
}

WaitOutcome HeadlessWait(HeadlessState& h, int64_t deadlineNs, bool forViewer, bool keyboardEmpty) {
  WaitOutcome out;
  int64_t now = HeadlessNow(h);
  // Events that are already due come first.
  out = HeadlessPoll(h);
  if (!out.events.empty()) return out;
  // One untimed event per wait, and only with an empty keyboard, so each key answers its own wait.
  if (forViewer && keyboardEmpty && h.nextUntimed < h.untimed.size()) {
    out.events.push_back(h.untimed[h.nextUntimed++]);
    return out;
  }
  int64_t nextEvent = h.nextTimed < h.timed.size() ? *h.timed[h.nextTimed].atNs : kNoDeadline;
  int64_t target = std::min(deadlineNs, nextEvent);
  // Neither a deadline nor a timed event remains, so the wait could never finish. This comes
  // before the stop time, which does not apply here.
  if (target == kNoDeadline) {
    out.end = WaitEnd::NoInputLeft;
    return out;
  }
  // A target exactly at the stop time is still served; a later one moves the clock to the stop
  // time and no further.
  if (h.stopAfterNs && target > *h.stopAfterNs) {
    if (h.realtime)
      SleepUntilMonotonic(h.realOriginNs + *h.stopAfterNs);
    else
      h.nowNs = std::max(now, *h.stopAfterNs);
    out.end = WaitEnd::StopReached;
    return out;
  }
  if (h.realtime)
    SleepUntilMonotonic(h.realOriginNs + target);
  else
    h.nowNs = std::max(now, target) + h.simulatedLateNs;
  // With now at 0, a target of 10 ms and 2 ms of lateness, the clock reads 12 ms and events up to
  // then are delivered together. No events means the deadline came first or a signal cut the sleep
  // short.
  return HeadlessPoll(h);
}

}  // namespace textshow
