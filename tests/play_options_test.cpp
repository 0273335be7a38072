// The play command's options around the show: outputs (standard output
// for each, paths checked before the run, --trace written line by line),
// suggestions for misspelled options, plain messages for bad values, the
// reason of a status 4, options that only a headless run has, and help
// texts that name their values.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli.h"
#include "app/play.h"
#include "authoring/carrier.h"
#include "screen_fixtures.h"
#include "show_runner.h"
#include "xvfb_support.h"

namespace textshow {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteBytes;

// Joins the lines with CrLf, packs the bytes with PackCarrier and writes the result to SHOW.EXE in
// dir. The file name is fixed, so a test that wants another name copies the file, as the
// subcommand test does for lnt. The path returned is good for as long as the file in dir is there.
std::filesystem::path WriteCarrier(const TempDir& dir, const std::vector<std::string>& lines) {
  std::string text = testing::CrLf(lines);
  std::vector<uint8_t> c = PackCarrier(std::vector<uint8_t>(text.begin(), text.end()));
  std::filesystem::path exe = dir.path / "SHOW.EXE";
  testing::WriteBytes(exe, std::string(c.begin(), c.end()));
  return exe;
}

// Single quotes for the shell.
std::string Quoted(const std::string& s) {
  // Nothing can be escaped inside single quotes in sh, so a quote in the text closes the string,
  // adds an escaped quote and opens the string again: it's becomes 'it'\''s'. Everything else,
  // spaces and dollar signs included, passes through unchanged.
  std::string q = "'";
  // Both arms build a std::string because the two sides of the conditional need one common type.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the built program as a child process, so that what is checked is the real standard output,
// caught in a file. The conflict of two outputs at the end needs no process and goes through
// RunTextshow with string streams.
TEST(PlayOptions, EveryOutputCanBeStandardOutput) {
  struct Case {
    const char* option;
    std::string starts;  // what standard output begins with
  };
  const Case cases[] = {
      {"--dump-screen", "2007"},  // the first cell: a space, attribute 07h
      {"--dump-text", "  "},
      {"--frames", "{\"t\": "},
      {"--trace", "{\"t\": "},
      {"--wav", "RIFF"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::path exe = WriteCarrier(dir, {"CLS", "SOUND 1", "SLEEP 1"});
    std::filesystem::path out = dir.path / "stdout";
    // Standard error goes to a file of its own. Mixed into standard output it could spoil the
    // check of the first bytes, and kept apart it can be printed when a case fails.
    std::string command = Quoted(TEXTSHOW_BINARY) + " --headless " + Quoted(exe.string()) + " " + c.option +
                          " - 2>" + Quoted((dir.path / "stderr").string());
    pid_t pid = testing::StartProcess({"/bin/sh", "-c", command}, {}, out.string());
    ASSERT_GT(pid, 0);
    // An empty status means that the child did not end within 20 seconds. It is then stopped so
    // that it does not outlive the test, and the comparison with 0 below fails instead of the test
    // hanging.
    std::optional<int> status = testing::WaitProcess(pid, std::chrono::seconds(20));
    if (!status) testing::StopProcess(pid);
    EXPECT_EQ(status, std::optional<int>(0)) << c.option << ": " << ReadText(dir.path / "stderr");
    std::string written = ReadText(out);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix and
    // does not search the rest of the output, which may be binary, as for RIFF.
    EXPECT_EQ(written.rfind(c.starts, 0), 0u) << c.option << ": " << written.substr(0, 40);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "-")) << c.option << ": a file named -";
  }
  // At most one of them.
  std::ostringstream out, err;
  TempDir dir;
  std::filesystem::path exe = WriteCarrier(dir, {"CLS"});
  // --trace and --dump-text both ask for standard output, where their bytes would mix, so the run
  // is refused with status 2, the status for wrong usage throughout these tests.
  EXPECT_EQ(RunTextshow({"--headless", exe.string(), "--trace", "-", "--dump-text", "-"}, out, err, false), 2);
  EXPECT_NE(err.str().find("only one output"), std::string::npos) << err.str();
}

// Tries the five output options with two targets that cannot be opened as a file: an existing
// folder, and a path whose parent folder does not exist.
TEST(PlayOptions, OutputPathsAreCheckedBeforeTheShow) {
  const char* options[] = {"--dump-screen", "--dump-text", "--frames", "--trace", "--wav"};
  for (const char* option : options) {
    for (bool folder : {false, true}) {
      std::string name = std::string(option) + (folder ? " naming a folder" : " in a missing folder");
      TempDir dir;
      std::filesystem::path exe = WriteCarrier(dir, {"CLS", "SLEEP 0"});
      std::filesystem::path target = folder ? dir.path : dir.path / "missing" / "out";
      std::filesystem::path trace = dir.path / "trace.jsonl";
      std::vector<std::string> args = {"--headless", exe.string(), option, target.string()};
      // A second output with a good path serves as the witness: any text in it would mean that the
      // show had started. --trace itself gets no witness, since the option is already in use for
      // the bad path.
      if (std::string(option) != "--trace") {
        args.push_back("--trace");
        args.push_back(trace.string());
      }
      std::ostringstream out, err;
      EXPECT_EQ(RunTextshow(args, out, err, false), 2) << name << ": " << err.str();
      // The message has to name the option at fault, because a command line may hold several
      // paths.
      EXPECT_NE(err.str().find(option), std::string::npos) << name << ": " << err.str();
      EXPECT_EQ(ReadText(trace), "") << name << ": the show ran";
    }
  }
}

// SHOW.EXE is not created here. A carrier that is not there also ends with status 2, so the status
// alone does not prove that the option was the reason; the text of the message is checked as well.
TEST(PlayOptions, MisspelledOptionsSuggestTheNearest) {
  struct Case {
    const char* given;
    const char* suggested;  // "" for none
  };
  const Case cases[] = {
      {"--colour", "--colors"},         {"--hedless", "--headless"}, {"--dump-scren", "--dump-screen"},
      {"--stop_after", "--stop-after"}, {"--frobnicate", ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow({"--headless", "SHOW.EXE", c.given}, out, err, false), 2) << c.given;
    std::string hint = std::string("did you mean ") + c.suggested + "?";
    if (*c.suggested) {
      EXPECT_NE(err.str().find(hint), std::string::npos) << c.given << ": " << err.str();
    } else {
      // Searches for the bare phrase instead of the built hint, so that a suggestion of any option
      // at all for --frobnicate fails.
      EXPECT_EQ(err.str().find("did you mean"), std::string::npos) << c.given << ": " << err.str();
    }
  }
}

// A first word that is neither a subcommand nor a file, but close to a
// subcommand, is answered with that subcommand; a file of that name plays.
TEST(PlayOptions, MisspelledSubcommandsSuggestTheNearest) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // Holds the whole question, unlike the field of the same name in the option test above, which
    // holds just the option.
    const char* suggested;  // "" for none
  };
  const Case cases[] = {
      {{"exprot", "SHOW.EXE", "-o", "x.gif"}, 2, "did you mean textshow export?"},
      {{"hlep"}, 2, "did you mean textshow help?"},
      {{"lnt", "SHOW.TXT"}, 2, "did you mean textshow lint?"},
      {{"verison"}, 2, "did you mean textshow version?"},
      {{"lbi", "list", "X.LBR"}, 2, ""},       // two letters off a three-letter word: no guess
      {{"--headless", "pakc"}, 2, ""},         // not the first word: a carrier that is not there
      {{"--headless", "packk.exe"}, 2, ""},    // a file name
      {{"demo", "--headless", "--stop-after", "10"}, 4, ""},
  };
  TempDir dir;
  // The current folder belongs to the whole process. It is moved to an empty temporary folder so
  // that no file lying about can match a word such as hlep and be played, and the old one is kept
  // to be put back at the end.
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(c.args, out, err, false), c.status) << c.args[0] << ": " << err.str();
    if (*c.suggested) {
      // For the first case the text looked for is "exprot is neither a subcommand nor a file; did
      // you mean textshow export?".
      EXPECT_NE(err.str().find(c.args[0] + " is neither a subcommand nor a file; " + c.suggested), std::string::npos)
          << c.args[0] << ": " << err.str();
    } else {
      // The word textshow is part of the search because suggestions for options use the same
      // opening words without it.
      EXPECT_EQ(err.str().find("did you mean textshow"), std::string::npos) << c.args[0] << ": " << err.str();
    }
  }
  // A carrier that happens to have such a name is played.
  std::filesystem::copy_file(WriteCarrier(dir, {"CLS"}), dir.path / "lnt");
  std::ostringstream out, err;
  EXPECT_EQ(RunTextshow({"lnt", "--headless"}, out, err, false), 0) << err.str();
  // Without this, later tests would resolve relative paths in the temporary folder. The checks
  // above are EXPECTs, which do not leave the function on failure, so this line is still reached
  // after one of them fails.
  std::filesystem::current_path(before);
}

// Arguments that no option or positional takes are named in the order
// they were given.
TEST(PlayOptions, UnexpectedArgumentsAreNamedInTheirOrder) {
  struct Case {
    std::vector<std::string> args;
    // The newline belongs to the expected text, so a further argument after the last one named
    // would fail the case. In the last case the value 16 is listed along with the unknown option
    // it followed, ahead of the suggestion.
    const char* named;
  };
  const Case cases[] = {
      {{"--headless", "SHOW.EXE", "first", "second"}, "not expected: first second\n"},
      {{"pack", "A.TXT", "first", "second", "third", "-o", "A.EXE"}, "not expected: first second third\n"},
      {{"lint", "A.TXT", "first"}, "argument was not expected: first\n"},
      {{"--headless", "SHOW.EXE", "--colour", "16"}, "not expected: --colour 16 (did you mean --colors?)\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(c.args, out, err, false), 2) << c.named;
    EXPECT_NE(err.str().find(c.named), std::string::npos) << c.named << ": " << err.str();
  }
}

// Covers a negative number, a fraction, a word and an empty value. All are refused while the
// options are read, so SHOW.EXE need not exist.
TEST(PlayOptions, StopAfterWantsMilliseconds) {
  for (const char* value : {"-5", "1.5", "soon", ""}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow({"--headless", "SHOW.EXE", "--stop-after", value}, out, err, false), 2) << value;
    EXPECT_NE(err.str().find("--stop-after"), std::string::npos) << value << ": " << err.str();
    // A limit on length keeps the answer to a short message; a whole help text printed along with
    // it would fail here.
    EXPECT_LT(err.str().size(), 200u) << value << ": " << err.str();
  }
}

// --watch takes no value or =page; and plays no headless run.
TEST(PlayOptions, WatchWantsNothingOrPage) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The value of --watch is joined with an equals sign. In the last case the word after a bare
  // --watch is another option, and it is not taken as a value.
  const Case cases[] = {
      {{"--watch=later", "SHOW.EXE"}, "not --watch=later"},
      {{"--watch=page", "--headless", "SHOW.EXE"}, "for the terminal and the window"},
      {{"--watch", "--headless", "SHOW.EXE"}, "for the terminal and the window"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(c.args, out, err, false), 2) << c.args[0];
    EXPECT_NE(err.str().find(c.error), std::string::npos) << c.args[0] << ": " << err.str();
  }
}

// Each --drive (and export's --include) takes one value, so the show may
// follow it.
TEST(PlayOptions, RepeatableOptionsTakeOneValue) {
  TempDir dir;
  std::string script = (dir.path / "SHOW.TXT").string();
  WriteBytes(script, "LOAD D:\\PIC.SCR 1\r\nSTOP\r\n");
  std::filesystem::create_directories(dir.path / "art");
  WriteBytes(dir.path / "art" / "PIC.SCR", testing::ScreenFileBytes(testing::PatternPage(2000)));
  std::string drive = "D=" + (dir.path / "art").string();
  // In the first three commands the script comes straight after the value of --drive. An option
  // that took several values would swallow it and leave the command without a script. Status 0
  // also needs D:\PIC.SCR to be found, through the drive or, in the last command, through the
  // included folder.
  const std::vector<std::string> commands[] = {
      {"--headless", "--script", "--drive", drive, script},
      {"export", "--script", "--drive", drive, script, "-o", (dir.path / "OUT.PNG").string()},
      {"lint", "--script", "--drive", drive, script},
      {"export", "--script", "--include", (dir.path / "art").string(), script, "-o", (dir.path / "OUT.HTML").string()},
  };
  for (const std::vector<std::string>& c : commands) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(c, out, err, false), 0) << c[0] << ": " << err.str();
  }
}

// A --drive folder that is not there is refused before the show starts, by
// every command that takes the option.
TEST(PlayOptions, DriveFolderMustBeAFolder) {
  TempDir dir;
  std::string script = (dir.path / "SHOW.TXT").string();
  WriteBytes(script, "CLS\r\n");
  struct Case {
    const char* name;
    std::string drive;
    const char* error;
  };
  // The second case points the drive at the script itself, a path that is sure to exist, so the
  // two messages can be told apart.
  const Case cases[] = {
      {"a missing folder", "D=" + (dir.path / "nowhere").string(), "does not exist"},
      {"a file", "D=" + script, "is not a folder"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> commands[] = {
        {"--headless", "--script", "--drive", c.drive, script},
        {"export", "--script", "--drive", c.drive, script, "-o", (dir.path / "OUT.PNG").string()},
        {"lint", "--script", "--drive", c.drive, script},
    };
    for (const std::vector<std::string>& args : commands) {
      std::ostringstream out, err;
      EXPECT_EQ(RunTextshow(args, out, err, false), 2) << c.name << ", " << args[0];
      EXPECT_NE(err.str().find(c.error), std::string::npos) << c.name << ", " << args[0] << ": " << err.str();
    }
  }
  // Checked once after all the runs, since both cases name the same output: neither refused export
  // may have left a picture behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "OUT.PNG"));
}

TEST(PlayOptions, StatusFourSaysWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {"no key left", {"CLS", "WAIT", "WAIT"}, {"--keys", "Enter"}, "no key is left in --keys (script line 3: WAIT)"},
      {"no key at all", {"CLS", "PAUSE"}, {}, "no key is left in --keys (script line 2: PAUSE)"},
      {"stop after", {"CLS", "DELAY 5"}, {"--stop-after", "1000"}, "--stop-after was reached (script line 2: DELAY 5)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::path exe = WriteCarrier(dir, c.lines);
    std::vector<std::string> args = {"--headless", exe.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(args, out, err, false), 4) << c.name;
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << c.name << ": " << err.str();
  }
}

TEST(PlayOptions, HeadlessOptionsAreRefusedElsewhere) {
  struct Case {
    std::vector<std::string> args;
    // Passed to RunTextshow as its last argument. With true and no --window the terminal would be
    // chosen; the cases with false name --window, so between them both frontends that take no
    // headless options are covered.
    bool terminal;
  };
  const Case cases[] = {
      {{"--keys", "Enter"}, true},        {{"--stop-after", "100"}, true}, {{"--frames", "f"}, true},
      {{"--realtime"}, true},             {{"--keys", "Enter", "--window"}, false},
      {{"--stop-after", "100", "--window"}, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The carrier is real, so the refusal cannot come from a missing file.
    std::filesystem::path exe = WriteCarrier(dir, {"CLS"});
    std::vector<std::string> args = {exe.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(args, out, err, c.terminal), 2) << c.args[0];
    EXPECT_NE(err.str().find("are for headless runs"), std::string::npos) << c.args[0] << ": " << err.str();
  }
}

// Calls CheckPlayOptions directly, so the choice of frontend can be tested in every combination
// below without opening a window or taking over a terminal.
TEST(PlayOptions, CrossOptionChecksPickTheFrontend) {
  struct Case {
    const char* name;
    bool headless, window, integerScale, realtime;
    const char* keys;
    const char* frames;
    // Optional, so that a given 0 differs from an option that was not given: the case "stop after
    // 0, window" must be refused like any other value.
    std::optional<int64_t> stopAfterMs;
    bool stdoutIsTerminal;
    const char* error;  // a part of the reason; nullptr: the options play
    bool terminal;      // the terminal frontend is picked
    // The last two fields have defaults, so rows that use neither --watch nor --wav can leave them
    // out.
    bool watch = false;
    const char* wav = "";
  };
  const Case cases[] = {
      {"nothing named, on a terminal", false, false, false, false, "", "", {}, true, nullptr, true},
      {"nothing named, no terminal", false, false, false, false, "", "", {}, false, "needs a terminal", false},
      {"headless", true, false, false, false, "", "", {}, false, nullptr, false},
      {"headless on a terminal", true, false, false, false, "", "", {}, true, nullptr, false},
      {"window", false, true, false, false, "", "", {}, false, nullptr, false},
      {"window, integer scale", false, true, true, false, "", "", {}, false, nullptr, false},
      {"headless and window", true, true, false, false, "", "", {}, true, "choose one", false},
      {"integer scale, headless", true, false, true, false, "", "", {}, false, "an option of --window", false},
      {"integer scale, terminal", false, false, true, false, "", "", {}, true, "an option of --window", false},
      {"keys, terminal", false, false, false, false, "Enter", "", {}, true, "for headless runs", false},
      {"keys, window", false, true, false, false, "Enter", "", {}, true, "for headless runs", false},
      {"frames, window", false, true, false, false, "", "f", {}, false, "for headless runs", false},
      {"stop after, terminal", false, false, false, false, "", "", 100, true, "for headless runs", false},
      {"stop after 0, window", false, true, false, false, "", "", 0, true, "for headless runs", false},
      {"realtime, terminal", false, false, false, true, "", "", {}, true, "for headless runs", false},
      {"headless with its own options", true, false, false, true, "Enter", "f", 100, false, nullptr, false},
      {"watch, terminal", false, false, false, false, "", "", {}, true, nullptr, true, true},
      {"watch, window", false, true, false, false, "", "", {}, false, nullptr, false, true},
      {"watch, headless", true, false, false, false, "", "", {}, false, "for the terminal and the window", false, true},
      {"watch with a WAV", false, false, false, false, "", "", {}, true, "records one run", false, true, "x.wav"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, because CheckPlayOptions also writes its choice into o.terminal and
    // a value from the case before must not carry over.
    PlayOptions o;
    o.headless = c.headless;
    o.window = c.window;
    o.integerScale = c.integerScale;
    o.realtime = c.realtime;
    o.keys = c.keys;
    o.frames = c.frames;
    o.stopAfterMs = c.stopAfterMs;
    o.watch = c.watch;
    o.wav = c.wav;
    std::string error;
    bool ok = CheckPlayOptions(o, c.stdoutIsTerminal, error);
    EXPECT_EQ(ok, c.error == nullptr) << c.name << ": " << error;
    if (c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    // Checked for refused options too: in every row with an error the terminal must not be picked.
    EXPECT_EQ(o.terminal, c.terminal) << c.name;
  }
}

TEST(PlayOptions, HelpNamesTheValues) {
  // The first element is spelled out in full because it fixes the element type of the list; the
  // bare braces after it have no type of their own.
  for (std::vector<std::string> command : {std::vector<std::string>{"--help"}, {"pack", "--help"},
                                           {"extract", "--help"}, {"demo", "--help"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(command, out, err, false), 0) << command[0];
    // The search heeds case, so an option such as --dump-text does not trip it. A value shown
    // merely as TEXT does.
    EXPECT_EQ(out.str().find("TEXT"), std::string::npos) << command[0] << ":\n" << out.str();
  }
  std::ostringstream out, err;
  RunTextshow({"--help"}, out, err, false);
  for (const char* named : {"--trace FILE", "--keys LIST", "--stop-after MS", "--wav FILE", "--drive C=DIR"})
    EXPECT_NE(out.str().find(named), std::string::npos) << named;
}

// A reader following the trace sees each line while the show still runs.
TEST(PlayOptions, TraceIsWrittenLineByLine) {
  TempDir dir;
  // DELAY 30 is the last line and holds the show open, so its trace line has to be readable while
  // the program is still running.
  std::filesystem::path exe = WriteCarrier(dir, {"CLS", "AT 1,1", "PRINT \"waiting\"", "DELAY 30"});
  std::filesystem::path trace = dir.path / "trace.jsonl";
  // Started without a shell between, so pid is the show's own process and the later wait and stop
  // act on it. --realtime makes the delay take real time.
  pid_t pid = testing::StartProcess({TEXTSHOW_BINARY, "--headless", "--realtime", exe.string(), "--trace",
                                     trace.string()},
                                    {});
  ASSERT_GT(pid, 0);
  bool seen = testing::PollFor(std::chrono::seconds(10), [&] { return ReadText(trace).find("DELAY 30") != std::string::npos; });
  // A wait of zero just asks whether the process has ended. This must come before StopProcess,
  // which would make the answer meaningless. A trace held back until the end would fail one of the
  // two checks below: the text is not seen in time, or the process is already gone.
  bool running = !testing::WaitProcess(pid, std::chrono::milliseconds(0)).has_value();
  testing::StopProcess(pid);
  EXPECT_TRUE(seen) << ReadText(trace);
  EXPECT_TRUE(running) << "the show ended before the trace was read";
}

}  // namespace
}  // namespace textshow
