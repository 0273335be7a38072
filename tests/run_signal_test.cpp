// A headless run on the real clock ended by a signal: every file it writes
// is complete (the trace up to the line it was at, the frames, the WAV
// file with sizes that match), and the program ends as that signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "audio_support.h"
#include "authoring/carrier.h"
#include "show_runner.h"
#include "test_support.h"
#include "xvfb_support.h"

namespace textshow {
namespace {

using namespace std::chrono_literals;

TEST(RunSignal, HeadlessRunEndsAsTheSignalWithItsFilesComplete) {
  struct Case {
    const char* name;
    int signal;
  };
  const Case cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::string script = testing::CrLf({"AT 5,10", "PRINT \"waiting\"", "SOUND 5", "SLEEP 30"});
    std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
    testing::WriteBytes(dir.path / "SHOW.EXE", std::string(carrier.begin(), carrier.end()));
    std::string trace = (dir.path / "trace.jsonl").string(), frames = (dir.path / "frames.jsonl").string(),
                wav = (dir.path / "out.wav").string();
    pid_t pid = testing::StartProcess({TEXTSHOW_BINARY, "--headless", "--realtime", "--every-wait",
                                       (dir.path / "SHOW.EXE").string(), "--trace", trace, "--frames", frames,
                                       "--wav", wav, "--dump-screen", (dir.path / "screen.hex").string()},
                                      {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(pid, 0) << c.name;
    // The trace is written line by line: the signal comes once the SLEEP
    // has begun.
    bool sleeping = testing::PollFor(30s, [&] {
      return testing::ReadText(trace).find("SLEEP 30") != std::string::npos;
    });
    if (!sleeping) testing::StopProcess(pid);
    ASSERT_TRUE(sleeping) << c.name << ": the show did not reach its SLEEP";
    kill(pid, c.signal);
    std::optional<int> ended = testing::WaitEndingSignal(pid, 15s);
    if (!ended) testing::StopProcess(pid);
    ASSERT_TRUE(ended.has_value()) << c.name << ": the run did not end";
    EXPECT_EQ(*ended, c.signal) << c.name;
    std::vector<testing::TraceLine> lines = testing::TraceLines(testing::ReadText(trace));
    ASSERT_EQ(lines.size(), 4u) << c.name;
    EXPECT_EQ(lines[3].text, "SLEEP 30") << c.name;
    // Whole frame lines only, the last one with the printed text ("w" at
    // row 5, column 10).
    std::string recorded = testing::ReadText(frames);
    ASSERT_FALSE(recorded.empty()) << c.name;
    EXPECT_EQ(recorded.back(), '\n') << c.name;
    size_t last = recorded.rfind("\"cells\": \"", recorded.size() - 1);
    ASSERT_NE(last, std::string::npos) << c.name;
    std::string cells = recorded.substr(last + 10, recorded.size() - last - 10 - 3);
    ASSERT_EQ(cells.size(), 8000u) << c.name;
    EXPECT_EQ(cells.substr((4 * 80 + 9) * 4, 2), "77") << c.name;
    // The audio up to the signal: at least the SOUND (0.44 s), in a file
    // whose header gives its true sizes.
    std::vector<int16_t> samples = testing::ReadWavSamples(wav);
    EXPECT_GT(samples.size(), 48000u * 4 / 10) << c.name;
    EXPECT_FALSE(testing::ReadText(dir.path / "screen.hex").empty()) << c.name;
  }
}

}  // namespace
}  // namespace textshow
