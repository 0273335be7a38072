// The carrier header arithmetic, line reading and folding.
#include <gtest/gtest.h>

#include "console/errors.h"
#include "engine/script_source.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(ScriptStart, HeaderArithmetic) {
  struct Case {
    const char* name;
    uint8_t header[6];
    int64_t expected;
  };
  // Bytes 2-3 give the bytes used in the last 512-byte page and bytes 4-5 the page count, both low
  // byte first. A0 01 is 416 and DE 00 is 222, so the script starts at 221 * 512 + 416 = 113568. A
  // last-page count of 0 means a full page, hence 222 * 512. With no pages the result is negative
  // (-496), so it must stay signed.
  const Case cases[] = {
      {"416 last-page bytes, 222 pages", {'M', 'Z', 0xA0, 0x01, 0xDE, 0x00}, 221 * 512 + 416},
      {"last page full", {'M', 'Z', 0x00, 0x00, 0xDE, 0x00}, 222 * 512},
      {"bytes unsigned", {'M', 'Z', 0xFF, 0x01, 0xFF, 0xFF}, 65534LL * 512 + 511},
      {"no pages, partial page", {'M', 'Z', 0x10, 0x00, 0x00, 0x00}, -512 + 16},
      {"signature not tested", {'X', 'X', 0x20, 0x00, 0x01, 0x00}, 32},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptStartFromHeader(c.header), c.expected) << c.name;
}

TEST(FoldLine, CapitalsOutsideQuotes) {
  struct Case {
    const char* line;
    const char* folded;
  };
  // A quote switches folding off until the next quote or, if none follows, the line's end. Only
  // ASCII letters fold: byte E4h stays as it is.
  const Case cases[] = {
      {"print \"Hello World\"", "PRINT \"Hello World\""},
      {"at 14, 18", "AT 14, 18"},
      {":menu", ":MENU"},
      {"say \"one\" and \"Two\" more", "SAY \"one\" AND \"Two\" MORE"},
      {"type \"unclosed Text", "TYPE \"unclosed Text"},
      {"\xe4ndern abc", "\xe4NDERN ABC"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldLine(c.line), c.folded) << c.line;
}

TEST(ReadScriptLine, LineEndsAndTheEnd) {
  TempDir dir;
  auto path = dir.path / "s.txt";
  // CR ends a line and takes a directly following LF with it; a lone LF stays in the text, two CRs
  // leave an empty line between them, and 1Ah ends the script.
  WriteBytes(path, std::string("one\r\ntwo\nstill two\r\rthree\r\n\r\nafter\x1aignored"));
  ScriptSource s;
  std::string error;
  ASSERT_TRUE(OpenScript(s, path.string(), true, error)) << error;
  std::vector<std::string> lines;
  while (!AtScriptEnd(s)) lines.push_back(ReadScriptLine(s));
  std::vector<std::string> expected = {"one", "two\nstill two", "", "three", "", "after"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(s.lineNumber, 6);
  EXPECT_THROW(ReadScriptLine(s), FatalError);
  // Rewinding restarts the line count as well as the position, even after a read past the end has
  // thrown.
  RewindScript(s);
  EXPECT_EQ(ReadScriptLine(s), "one");
  EXPECT_EQ(s.lineNumber, 1);
  CloseScript(s);
}

TEST(OpenScript, ShortAndBadCarriers) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* fatal;  // nullptr: opens
  };
  // The explicit lengths keep the NUL bytes. A header needs six bytes; the second one gives 16 -
  // 512 = -496, the third 16 * 512 = 8192, beyond its six-byte file, which opens already at its
  // end.
  const Case cases[] = {
      {"five bytes", std::string("MZ\x00\x00\x01", 5), "Input past end of file"},
      {"start before the file", std::string("MZ\x10\x00\x00\x00", 6), "Bad record number"},
      {"start past the end", std::string("MZ\x00\x00\x10\x00", 6), nullptr},
  };
  for (const Case& c : cases) {
    auto path = dir.path / "c.exe";
    WriteBytes(path, c.bytes);
    ScriptSource s;
    std::string error;
    try {
      ASSERT_TRUE(OpenScript(s, path.string(), false, error)) << c.name;
      // Reached only when nothing was thrown, so a case that expects a fatal error fails here.
      EXPECT_EQ(c.fatal, nullptr) << c.name;
      EXPECT_TRUE(AtScriptEnd(s)) << c.name;
    } catch (const FatalError& e) {
      ASSERT_NE(c.fatal, nullptr) << c.name << ": " << e.text;
      EXPECT_EQ(e.text, c.fatal) << c.name;
    }
    CloseScript(s);
  }
  ScriptSource s;
  std::string error;
  // A missing file is reported through the return value and the error text, not by a FatalError.
  EXPECT_FALSE(OpenScript(s, (dir.path / "missing.exe").string(), false, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace textshow
