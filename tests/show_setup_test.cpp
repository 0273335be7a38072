// Tests of the headless set-up from the play options: a show played from
// bytes and a folder in memory plays exactly as from its files, the total
// line budget, the work the guard counts, jumps that cost no more than the
// label they find, and the script file closed with its show.
#include "app/show_setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "authoring/carrier.h"
#include "demo_support.h"
#include "frontends/dump.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// What a headless run leaves: its outcome, its outputs as bytes, and the
// counters of the show's script source.
struct HeadlessRun {
  RunOutcome outcome;
  std::string trace;
  std::string frames;
  std::string wav;
  std::string screen;
  uint64_t linesRun = 0;
  uint64_t linesRead = 0;
  uint64_t bytesRead = 0;
};

std::string ReadAll(std::FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

HeadlessRun RunHeadless(const PlayOptions& o) {
  TempDir dir;
  std::unique_ptr<std::FILE, FileCloser> trace(std::tmpfile()), frames(std::tmpfile());
  WavWriter wav;
  std::string wavPath = (dir.path / "run.wav").string();
  EXPECT_TRUE(WavOpen(wav, wavPath, kAudioRate));
  auto show = std::make_unique<Show>();
  HeadlessRun run;
  std::string error;
  EXPECT_TRUE(SetUpHeadlessShow(*show, o, HeadlessOutputs{frames.get(), trace.get(), &wav}, error)) << error;
  run.outcome = RunShowToEnd(*show, o);
  WavClose(wav);
  Frame last = show->endFrame ? *show->endFrame : CaptureFrame(show->machine);
  run.screen = DumpScreenHex(last.cells);
  run.trace = ReadAll(trace.get());
  run.frames = ReadAll(frames.get());
  run.wav = testing::ReadText(wavPath);
  run.linesRun = show->linesRun;
  run.linesRead = show->source.linesRead;
  run.bytesRead = show->source.bytesRead;
  return run;
}

// A bare script given as bytes, with an empty folder in memory.
PlayOptions ScriptOptions(const std::string& script) {
  PlayOptions o;
  o.carrier = "SHOW.TXT";
  o.bareScript = true;
  o.carrierBytes = std::vector<uint8_t>(script.begin(), script.end());
  o.memoryFiles = std::make_shared<std::vector<MemoryFile>>();
  return o;
}

TEST(HeadlessSetUp, TheDemoPlaysFromMemoryAsFromItsFolder) {
  DemoFolder folder;
  std::string error;
  ASSERT_TRUE(MakeDemoFolder(folder, error)) << error;
  PlayOptions disk;
  disk.carrier = (fs::path(folder.path) / kDemoCarrier).string();
  disk.keys = kDemoWalk;
  disk.seed = 1;
  PlayOptions memory = disk;
  memory.carrier = kDemoCarrier;
  auto files = std::make_shared<std::vector<MemoryFile>>(DemoMemoryFiles());
  memory.carrierBytes = files->front().bytes;
  memory.memoryFiles = files;

  HeadlessRun a = RunHeadless(disk);
  HeadlessRun b = RunHeadless(memory);
  EXPECT_EQ(a.outcome.status, 0) << a.outcome.message;
  EXPECT_EQ(b.outcome.status, a.outcome.status) << b.outcome.message;
  EXPECT_EQ(b.outcome.message, a.outcome.message);
  EXPECT_FALSE(a.trace.empty());
  EXPECT_TRUE(b.trace == a.trace) << "the traces differ";
  EXPECT_TRUE(b.frames == a.frames) << "the frames differ";
  EXPECT_GT(a.wav.size(), 44u);
  EXPECT_TRUE(b.wav == a.wav) << "the audio differs";
  EXPECT_EQ(b.screen, a.screen);
}

TEST(HeadlessSetUp, BadKeysAreRefused) {
  PlayOptions o = ScriptOptions("STOP\r\n");
  o.keys = "NoSuchKey";
  Show show;
  std::string error;
  EXPECT_FALSE(SetUpHeadlessShow(show, o, HeadlessOutputs{}, error));
  EXPECT_NE(error.find("--keys"), std::string::npos) << error;
}

TEST(HeadlessSetUp, TheLineBudget) {
  struct Case {
    const char* name;
    std::string script;
    uint64_t maxLines;
    int status;
    uint64_t linesRun;
  };
  const Case cases[] = {
      {"a loop that waits stops at the budget", ":A\r\nDELAY 1\r\nGOTO :A\r\n", 10, 4, 10},
      {"a show shorter than the budget ends", "CLS\r\nSTOP\r\n", 10, 0, 1},
      {"no budget: the guard stops the loop", ":A\r\nGOTO :A\r\n", 0, 4, 100000},
      {"the budget comes before the guard", ":A\r\nGOTO :A\r\n", 500, 4, 500},
  };
  for (const Case& c : cases) {
    PlayOptions o = ScriptOptions(c.script);
    o.maxLines = c.maxLines;
    HeadlessRun run = RunHeadless(o);
    EXPECT_EQ(run.outcome.status, c.status) << c.name << ": " << run.outcome.message;
    EXPECT_EQ(run.linesRun, c.linesRun) << c.name;
  }
}

// A GOTO that jumps over a long stretch of the script costs what the label
// costs, not what the script holds: a loop of GOTOs over 20 KB of comments
// reads each line of the script a bounded number of times before the guard
// stops it.
TEST(HeadlessSetUp, JumpsDoNotReadTheScriptAgain) {
  struct Case {
    const char* name;
    size_t commentBytes;
  };
  const Case cases[] = {{"10 KB of comments", 10000}, {"100 KB of comments", 100000}};
  for (const Case& c : cases) {
    std::string script = "GOTO :END\r\n";
    std::string comment = "' " + std::string(60, 'x') + "\r\n";
    for (size_t n = 0; n < c.commentBytes; n += comment.size()) script += comment;
    script += ":END\r\nGOTO :END\r\n";
    PlayOptions o = ScriptOptions(script);
    HeadlessRun run = RunHeadless(o);
    EXPECT_EQ(run.outcome.status, 4) << c.name << ": " << run.outcome.message;
    EXPECT_EQ(run.linesRun, 100000u) << c.name;
    // Every line the loop runs is read once; nothing is read to find the
    // label.
    EXPECT_EQ(run.linesRead, run.linesRun) << c.name;
    EXPECT_LT(run.bytesRead, 100000u * 16) << c.name;
  }
}

// The guard counts the lines a search reads while no time passes, not only
// the lines the loop runs: each PgDn at this WAIT reads the 500 comment
// lines in search of a next page, and keys handed to a wait take no time.
TEST(HeadlessSetUp, TheGuardCountsLinesReadBySearches) {
  std::string script = ":P1\r\nWAIT\r\nGOTO :P1\r\n";
  for (int i = 0; i < 500; ++i) script += "' comment\r\n";
  PlayOptions o = ScriptOptions(script);
  o.keys = "PgDn";
  for (int i = 0; i < 299; ++i) o.keys += ",PgDn";
  o.maxLinesWithoutTime = 10000;
  HeadlessRun run = RunHeadless(o);
  EXPECT_EQ(run.outcome.status, 4);
  EXPECT_NE(run.outcome.message.find("without letting time pass"), std::string::npos) << run.outcome.message;
  // About 20 keys' searches fill the guard; their loops ran 3 lines each.
  EXPECT_LT(run.linesRun, 100u);
  EXPECT_GE(run.linesRead, 10000u);
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(ScriptSourceFile, ClosedWithItsSource) {
  TempDir dir;
  fs::path path = dir.path / "S.TXT";
  testing::WriteBytes(path, "CLS\r\n");
  int before = OpenDescriptors();
  {
    ScriptSource s;
    std::string error;
    ASSERT_TRUE(OpenScript(s, path.string(), true, error)) << error;
    EXPECT_EQ(OpenDescriptors(), before + 1);
    // Opening again replaces the file: still one descriptor.
    ASSERT_TRUE(OpenScript(s, path.string(), true, error)) << error;
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace textshow
