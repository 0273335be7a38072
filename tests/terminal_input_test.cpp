// The terminal input decoder: byte sequences to PC keys and mouse reports,
// the ESC timeout, sequences split across reads, and noise.
#include <gtest/gtest.h>

#include <signal.h>

#include <random>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "frontends/terminal_input.h"

namespace textshow {
namespace {

// Byte strings are fed to an InputDecoder with made-up times in nanoseconds, and the resulting
// events are compared with expected lists. DecodeInput appends finished events and keeps an
// unfinished sequence in the decoder; FlushPendingInput settles what is left once its deadline has
// come. The decoder therefore carries state from call to call, both the pending bytes and the held
// mouse buttons. No test reads the real clock, so the timeout can be checked to the nanosecond.
constexpr int64_t kMs = 1000000;

TermEvent Key(uint8_t ascii, uint8_t scan) {
  TermEvent e;
  e.kind = TermEventKind::Key;
  e.ascii = ascii;
  e.scan = scan;
  return e;
}

// Keys without a character follow the PC BIOS convention: ASCII 0, with the scan code telling them
// apart.
TermEvent Ext(uint8_t scan) { return Key(0, scan); }

// Buttons form a mask: 1 left, 2 right, 4 middle. Column and row count from 1, as in the
// terminal's reports.
TermEvent Mouse(uint8_t buttons, int column, int row) {
  TermEvent e;
  e.kind = TermEventKind::Mouse;
  e.buttons = buttons;
  e.column = column;
  e.row = row;
  return e;
}

// Readable text for failure messages, since the events are plain structs.
std::string Describe(const std::vector<TermEvent>& events) {
  std::string s;
  for (const TermEvent& e : events) {
    if (e.kind == TermEventKind::Key)
      s += "key(" + std::to_string(e.ascii) + "," + std::to_string(e.scan) + ") ";
    else
      s += "mouse(" + std::to_string(e.buttons) + "," + std::to_string(e.column) + "," + std::to_string(e.row) +
           ") ";
  }
  return s;
}

// Decodes the bytes in one read, then lets the ESC timeout pass.
std::vector<TermEvent> Decode(const std::string& bytes) {
  // A fresh decoder for each call keeps held buttons and pending bytes of one case out of the
  // next.
  InputDecoder d;
  std::vector<TermEvent> out;
  DecodeInput(d, bytes, 0, out);
  // The bytes came at time 0, so this is exactly their deadline: a lone ESC becomes a key and an
  // unfinished sequence is dropped.
  FlushPendingInput(d, kEscapeTimeoutNs, out);
  return out;
}

TEST(TerminalInput, KeySequences) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<TermEvent> events;
  };
  // A literal is split where the next character is a hex digit: "\x1b" "1" written as one would be
  // read as a single, longer escape. The NUL byte needs the counted constructor, because a C
  // string would end there. In the kitty rows the second number is 1 plus a mask of shift 1, alt 2
  // and ctrl 4: 97;5 is ctrl with a, giving 97 & 0x1F = 1. After a colon comes the event type,
  // where 2 is a repeat and 3 a release.
  const Case cases[] = {
      {"letter", "a", {Key('a', 0)}},
      {"text", "Hi!", {Key('H', 0), Key('i', 0), Key('!', 0)}},
      {"space", " ", {Key(' ', 0x39)}},
      {"enter", "\r", {Key(13, 0x1C)}},
      {"line feed", "\n", {Key(10, 0x1C)}},
      {"tab", "\t", {Key(9, 0x0F)}},
      {"backspace DEL", "\x7f", {Key(8, 0x0E)}},
      {"backspace BS", "\x08", {Key(8, 0x0E)}},
      {"ctrl+a", "\x01", {Key(1, 0)}},
      {"ctrl+space", std::string(1, '\0'), {Ext(3)}},
      {"escape alone", "\x1b", {Key(27, 0x01)}},
      {"two escapes", "\x1b\x1b", {Key(27, 0x01), Key(27, 0x01)}},
      {"up", "\x1b[A", {Ext(72)}},
      {"down", "\x1b[B", {Ext(80)}},
      {"right", "\x1b[C", {Ext(77)}},
      {"left", "\x1b[D", {Ext(75)}},
      {"up, application mode", "\x1bOA", {Ext(72)}},
      {"left, application mode", "\x1bOD", {Ext(75)}},
      {"ctrl+right", "\x1b[1;5C", {Ext(77)}},
      {"home CSI H", "\x1b[H", {Ext(71)}},
      {"home SS3 H", "\x1bOH", {Ext(71)}},
      {"home 1~", "\x1b[1~", {Ext(71)}},
      {"home 7~", "\x1b[7~", {Ext(71)}},
      {"end CSI F", "\x1b[F", {Ext(79)}},
      {"end 4~", "\x1b[4~", {Ext(79)}},
      {"end 8~", "\x1b[8~", {Ext(79)}},
      {"insert", "\x1b[2~", {Ext(82)}},
      {"delete", "\x1b[3~", {Ext(83)}},
      {"shift+delete", "\x1b[3;2~", {Ext(83)}},
      {"page up", "\x1b[5~", {Ext(73)}},
      {"page down", "\x1b[6~", {Ext(81)}},
      {"rxvt ctrl+page down", "\x1b[6^", {Ext(81)}},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
      {"F1-F5 VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
      {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"shift+tab", "\x1b[Z", {Ext(15)}},
      {"alt+x", "\x1bx", {Ext(45)}},
      {"alt+Q", "\x1bQ", {Ext(16)}},
      {"alt+1 and alt+0", "\x1b" "1\x1b" "0", {Ext(120), Ext(129)}},
      {"alt+O after the timeout", "\x1bO", {Ext(24)}},
      {"escape then a control key", "\x1b\r", {Key(27, 0x01), Key(13, 0x1C)}},
      {"keys after a sequence", "\x1b[Aq", {Ext(72), Key('q', 0)}},
      {"UTF-8 e acute", "\xc3\xa9", {Key(0x82, 0)}},
      {"UTF-8 box drawing", "\xe2\x95\x94", {Key(0xC9, 0)}},
      {"UTF-8 not in the code page", "\xe2\x82\xac", {}},
      {"UTF-8 heart is a picture, not ctrl+c", "\xe2\x99\xa5", {}},
      {"unknown tilde key", "\x1b[99~", {}},
      {"terminal reply", "\x1b[?1;2c", {}},
      {"F3 with modifiers is still F3", "\x1b[1;2R", {Ext(61)}},
      {"broken UTF-8", "\xc3" "a", {Key('a', 0)}},
      {"stray continuation byte", "\x80z", {Key('z', 0)}},
      {"sequence cut by ESC", "\x1b[1\x1b[B", {Ext(80)}},
      // The kitty keyboard protocol's CSI u keys.
      {"kitty escape", "\x1b[27u", {Key(27, 0x01)}},
      {"kitty escape, no timeout needed", "\x1b[27u\x1b[27;1u", {Key(27, 0x01), Key(27, 0x01)}},
      {"kitty enter, tab, backspace", "\x1b[13u\x1b[9u\x1b[127u", {Key(13, 0x1C), Key(9, 0x0F), Key(8, 0x0E)}},
      {"kitty ctrl+enter, shift+tab", "\x1b[13;5u\x1b[9;2u", {Key(10, 0x1C), Ext(15)}},
      {"kitty ctrl+a", "\x1b[97;5u", {Key(1, 0)}},
      {"kitty alt+x, ctrl+alt+x", "\x1b[120;3u\x1b[120;7u", {Ext(45), Ext(45)}},
      {"kitty alt+1", "\x1b[49;3u", {Ext(120)}},
      {"kitty shift+a", "\x1b[97;2u", {Key('A', 0)}},
      {"kitty ctrl+space, ctrl+[", "\x1b[32;5u\x1b[91;5u", {Ext(3), Key(27, 0x01)}},
      {"kitty keypad digits", "\x1b[57399u\x1b[57408u\x1b[57413u", {Key('0', 0), Key('9', 0), Key('+', 0)}},
      {"kitty keypad enter and arrows", "\x1b[57414u\x1b[57417u\x1b[57421u", {Key(13, 0x1C), Ext(75), Ext(73)}},
      {"kitty key release is no key", "\x1b[97;1:3u\x1b[27;1:3u", {}},
      {"kitty repeat is a key", "\x1b[97;5:2u", {Key(1, 0)}},
      {"kitty alternate keys", "\x1b[97:65;6u", {Key(1, 0)}},
      {"kitty e acute", "\x1b[233u", {Key(0x82, 0)}},
      {"kitty caps lock is no key", "\x1b[57358u", {}},
      {"kitty modified F5 and F1", "\x1b[15;5~\x1b[1;5P", {Ext(63), Ext(59)}},
      {"kitty flags reply", "\x1b[?1u", {}},
  };
  for (const Case& c : cases) {
    std::vector<TermEvent> got = Decode(c.bytes);
    // The whole list is compared, so an empty expectation also proves that no byte of an ignored
    // sequence leaks out as typed text.
    EXPECT_EQ(got, c.events) << c.name << ": " << Describe(got);
  }
}

// Under the kitty protocol the terminal driver no longer turns Ctrl+C,
// Ctrl+Z and Ctrl+\ into signals: the decoder marks them to be raised.
TEST(TerminalInput, KittySignalKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    int signal;
  };
  // The modifier is again 1 plus the mask: 5 is ctrl, 6 ctrl+shift, 3 alt. For the legacy byte 03h
  // the terminal driver raises the signal itself when it is set to do so, so the decoder must not
  // mark it as well.
  const Case cases[] = {
      {"ctrl+c", "\x1b[99;5u", SIGINT},
      {"ctrl+z", "\x1b[122;5u", SIGTSTP},
      {"ctrl+backslash", "\x1b[92;5u", SIGQUIT},
      {"ctrl+shift+c", "\x1b[99;6u", SIGINT},
      {"alt+c is no signal", "\x1b[99;3u", 0},
      {"plain c is no signal", "c", 0},
      {"the legacy ctrl+c byte is the driver's business", "\x03", 0},
  };
  for (const Case& c : cases) {
    std::vector<TermEvent> got = Decode(c.bytes);
    // A marked key is still delivered as one event. ASSERT stops here on a wrong count, because
    // the next line reads got[0].
    ASSERT_EQ(got.size(), 1u) << c.name << ": " << Describe(got);
    EXPECT_EQ(got[0].signal, c.signal) << c.name;
  }
}

TEST(TerminalInput, MouseReports) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<TermEvent> events;
  };
  // In an SGR report the low two bits name the button (0 left, 1 middle, 2 right, 3 none), 4 is
  // shift, 32 motion and 64 the wheel; a final M is a press and m a release. So 35 = 32 + 3 is
  // motion with nothing held. The decoder keeps the held mask between reports: left gives 1, right
  // added gives 3, left released leaves 2. X10 reports add 32 to each value, and their release, 35
  // - 32 = 3, names no button.
  const Case cases[] = {
      {"left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", {Mouse(1, 10, 5), Mouse(0, 10, 5)}},
      {"right press", "\x1b[<2;1;1M", {Mouse(2, 1, 1)}},
      {"middle press", "\x1b[<1;3;4M", {Mouse(4, 3, 4)}},
      {"left and right held", "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m", {Mouse(1, 1, 1), Mouse(3, 1, 1), Mouse(2, 1, 1)}},
      {"motion without buttons", "\x1b[<35;20;7M", {Mouse(0, 20, 7)}},
      {"drag with the left button", "\x1b[<32;21;7M", {Mouse(1, 21, 7)}},
      {"shift+click", "\x1b[<4;2;2M", {Mouse(1, 2, 2)}},
      {"wheel", "\x1b[<64;1;1M\x1b[<65;1;1M", {}},
      {"large coordinates", "\x1b[<0;300;120M", {Mouse(1, 300, 120)}},
      {"zero coordinates", "\x1b[<0;0;0M", {}},
      {"missing field", "\x1b[<0;5M", {}},
      {"X10 press and release", std::string("\x1b[M") + char(32) + char(32 + 10) + char(32 + 5) + "\x1b[M" + char(35) +
                                    char(32 + 10) + char(32 + 5),
       {Mouse(1, 10, 5), Mouse(0, 10, 5)}},
  };
  for (const Case& c : cases) {
    std::vector<TermEvent> got = Decode(c.bytes);
    EXPECT_EQ(got, c.events) << c.name << ": " << Describe(got);
  }
}

TEST(TerminalInput, EscapeTimeout) {
  InputDecoder d;
  std::vector<TermEvent> out;
  // Without pending bytes there is no deadline, so a caller has nothing to wait for.
  EXPECT_EQ(PendingDeadline(d), kNoPending);
  DecodeInput(d, "\x1b", 100 * kMs, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(PendingDeadline(d), 100 * kMs + kEscapeTimeoutNs);
  // The boundary is inclusive: one nanosecond early keeps the ESC pending, the exact deadline
  // releases it.
  FlushPendingInput(d, 100 * kMs + kEscapeTimeoutNs - 1, out);
  EXPECT_TRUE(out.empty());  // not yet
  FlushPendingInput(d, 100 * kMs + kEscapeTimeoutNs, out);
  EXPECT_EQ(out, std::vector<TermEvent>{Key(27, 0x01)});
  EXPECT_EQ(PendingDeadline(d), kNoPending);
}

TEST(TerminalInput, SequenceSplitAcrossReads) {
  // The rest comes within the timeout: one key.
  InputDecoder d;
  std::vector<TermEvent> out;
  DecodeInput(d, "\x1b", 0, out);
  DecodeInput(d, "[", 10 * kMs, out);
  EXPECT_EQ(PendingDeadline(d), 10 * kMs + kEscapeTimeoutNs);  // counted from the last byte
  // This flush must leave the pending ESC [ alone: 40 ms is only 30 ms after its last byte. If the
  // timeout were cut to 30 ms or less, the sequence would be lost here.
  FlushPendingInput(d, 40 * kMs, out);
  DecodeInput(d, "6~", 40 * kMs, out);
  EXPECT_EQ(out, std::vector<TermEvent>{Ext(81)});

  // Byte by byte: a mouse report and a UTF-8 character.
  InputDecoder e;
  std::vector<TermEvent> got;
  // No flush is needed: the final M ends the report, and the lead byte C3h tells that one more
  // byte follows.
  for (char c : std::string("\x1b[<2;40;12M\xc3\xa9")) DecodeInput(e, std::string(1, c), 0, got);
  EXPECT_EQ(got, (std::vector<TermEvent>{Mouse(2, 40, 12), Key(0x82, 0)}));

  // The rest comes too late: ESC was a key of its own, the rest is text.
  InputDecoder f;
  std::vector<TermEvent> late;
  DecodeInput(f, "\x1b", 0, late);
  FlushPendingInput(f, kEscapeTimeoutNs, late);
  // The flush has emptied the decoder, so [ and A no longer have an ESC to belong to.
  DecodeInput(f, "[A", 2 * kEscapeTimeoutNs, late);
  EXPECT_EQ(late, (std::vector<TermEvent>{Key(27, 0x01), Key('[', 0), Key('A', 0)}));

  // An incomplete sequence other than ESC is dropped at the timeout.
  InputDecoder g;
  std::vector<TermEvent> dropped;
  DecodeInput(g, "\x1b[1;", 0, dropped);
  FlushPendingInput(g, kEscapeTimeoutNs, dropped);
  // The z shows that the flush really discarded the start: were it still pending, z would be taken
  // as the final byte of that sequence and no key would come out.
  DecodeInput(g, "z", kEscapeTimeoutNs, dropped);
  EXPECT_EQ(dropped, std::vector<TermEvent>{Key('z', 0)});
}

TEST(TerminalInput, OverlongSequenceIsSkippedWhole) {
  // The input is 305 bytes long, so the chunks cover single bytes, cuts at uneven places and
  // everything in one read.
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{1000}}) {
    InputDecoder d;
    std::vector<TermEvent> out;
    std::string noise = "\x1b[" + std::string(200, '1') + ";" + std::string(100, '2') + "~" + "k";
    for (size_t i = 0; i < noise.size(); i += chunk) {
      DecodeInput(d, noise.substr(i, chunk), 0, out);
      // The bound holds after each read, even in the middle of the sequence: skipped parameters
      // must not pile up in the decoder.
      EXPECT_LE(d.pending.size(), 40u);
    }
    // Only k may come out. A digit here would mean that skipping stopped before the final ~.
    EXPECT_EQ(out, std::vector<TermEvent>{Key('k', 0)}) << chunk << ": " << Describe(out);
  }
}

TEST(TerminalInput, RandomNoiseIsSafe) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  // One decoder serves all rounds, so sequences cut at the end of a round run on into the next.
  InputDecoder d;
  std::vector<TermEvent> out;
  int64_t now = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    // From 0 to 15 bytes, so empty reads occur too.
    size_t n = rng() % 16;
    for (size_t i = 0; i < n; ++i) {
      // Mostly the bytes that sequences are made of.
      static const char kParts[] = "\x1b[O<;0123456789M~mABCDHPZ";
      // One byte in four is arbitrary, the rest come from kParts; the - 1 leaves out the literal's
      // closing NUL.
      bytes += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : kParts[rng() % (sizeof kParts - 1)];
    }
    // Time advances by 0 to 79 ms and never goes back.
    now += static_cast<int64_t>(rng() % 80) * kMs;
    DecodeInput(d, bytes, now, out);
    FlushPendingInput(d, now, out);
    // ASSERT ends the test at the first breach instead of repeating it for the remaining rounds.
    ASSERT_LE(d.pending.size(), 40u);
  }
  for (const TermEvent& e : out) {
    if (e.kind == TermEventKind::Mouse) {
      EXPECT_GE(e.column, 1);
      EXPECT_GE(e.row, 1);
      // 7 is 1 + 2 + 4, all three buttons held; a higher value would mean a wheel or modifier bit
      // had got into the mask.
      EXPECT_LE(e.buttons, 7);
    }
  }
}

TEST(TerminalInput, UnicodeBackToCodePage) {
  // The round trip works only if no two codes from 80h up share a Unicode character. The counter
  // is an int so that it can reach 100h.
  for (int code = 0x80; code < 0x100; ++code)
    EXPECT_EQ(TypedCp437(Cp437ToUnicode(static_cast<uint8_t>(code))), code) << code;
  // Printable ASCII maps to itself; 7Fh is left out because it is tested below as not typed.
  for (int code = 0x20; code < 0x7F; ++code) EXPECT_EQ(TypedCp437(static_cast<char32_t>(code)), code);
  EXPECT_EQ(TypedCp437(U'\u263A'), 0);  // the pictures of 01h-1Fh are not typed
  EXPECT_EQ(TypedCp437(0x7F), 0);
  // The euro sign has no place in code page 437; 0 stands for no character.
  EXPECT_EQ(TypedCp437(0x20AC), 0);
}

}  // namespace
}  // namespace textshow
