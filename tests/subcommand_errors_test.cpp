// Every subcommand given a folder, an empty file, a missing file and a
// program's binary where it wants a file: a clear message and a status,
// never an uncaught exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::TempDir;

// Runs the command line in process through RunTextshow against a table of unsuitable inputs and
// checks status and error text. Each table row picks an argument template and a kind of input;
// MakeInput puts that input on disk, the loop swaps the template's "@" words for real paths, and
// the streams and status are compared with the row. Files have to exist before the run, since the
// arguments carry only their paths.
enum class Input { Folder, Empty, Missing, Binary };

const char* InputName(Input i) {
  switch (i) {
    case Input::Folder:
      return "folder";
    case Input::Empty:
      return "empty file";
    case Input::Missing:
      return "missing file";
    case Input::Binary:
      return "binary file";
  }
  return "";
}

// Makes the input at p.
void MakeInput(const std::filesystem::path& p, Input i) {
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the E of
  // ELF would become part of \x7f.
  std::string program = "\x7f" "ELF\x02\x01\x01";
  // Zeros at every fifth byte and values past 127 keep this from passing as text; k wraps at 256,
  // so the 300 bytes cover more than one full cycle.
  for (int k = 0; k < 300; ++k) program += static_cast<char>(k % 5 == 0 ? 0 : k);
  switch (i) {
    case Input::Folder:
      std::filesystem::create_directory(p);
      return;
    case Input::Empty:
      testing::WriteBytes(p, "");
      return;
    // Creating nothing is the case itself: p stays a path with no file behind it.
    case Input::Missing:
      return;
    case Input::Binary:
      testing::WriteBytes(p, program);
      return;
  }
}

TEST(SubcommandErrors, EverySubcommandOnEveryBadInput) {
  struct Case {
    const char* command;
    std::vector<std::string> args;  // "@" is the input, "@out" a fresh path beside it
    Input input;
    int status;
    std::string message;  // in standard error; "" when it must be empty
  };
  // Playing has no subcommand word. The run below says standard output is no terminal, so without
  // --headless the show would be refused for that reason before its file mattered.
  const std::vector<std::string> play = {"--headless", "@"};
  const std::vector<std::string> pack = {"pack", "@", "-o", "@out"};
  // Here the input is the destination and the script is good, so a failure can come only from
  // where the output goes.
  const std::vector<std::string> packInto = {"pack", "@script", "-o", "@"};
  const std::vector<std::string> extract = {"extract", "@"};
  // This command wants a folder, so the expectations turn round: Folder and Missing succeed, while
  // the two files are refused.
  const std::vector<std::string> demo = {"demo", "--extract", "@"};
  const std::vector<std::string> exportGif = {"export", "--quiet", "@", "-o", "@gif"};
  const std::vector<std::string> exportHtml = {"export", "--quiet", "@", "-o", "@html"};
  const std::vector<std::string> lint = {"lint", "@"};
  const std::vector<std::string> lintScript = {"lint", "--script", "@"};
  // The first field only labels failures and is never passed on. The row for pack on Missing runs
  // as pack, dir/INPUT, -o, dir/OUT.EXE and must give 2 with "cannot open".
  const Case cases[] = {
      {"play", play, Input::Folder, 2, "is a folder"},
      {"play", play, Input::Empty, 2, "is not a show: it is empty"},
      {"play", play, Input::Missing, 2, "cannot open"},
      {"play", play, Input::Binary, 2, "is not a show: no DOS program header"},
      {"pack", pack, Input::Folder, 2, "is a folder"},
      {"pack", pack, Input::Empty, 0, ""},
      {"pack", pack, Input::Missing, 2, "cannot open"},
      {"pack", pack, Input::Binary, 0, ""},  // packed as its bytes stand, as pack promises
      {"pack -o", packInto, Input::Folder, 2, "it is a folder"},
      {"pack -o", packInto, Input::Empty, 0, ""},
      {"pack -o", packInto, Input::Missing, 0, ""},
      {"pack -o", packInto, Input::Binary, 0, ""},
      {"extract", extract, Input::Folder, 2, "is a folder"},
      {"extract", extract, Input::Empty, 2, "is empty"},
      {"extract", extract, Input::Missing, 2, "cannot open"},
      {"extract", extract, Input::Binary, 2, "is not a carrier: no DOS program header"},
      {"demo --extract", demo, Input::Folder, 0, ""},
      {"demo --extract", demo, Input::Empty, 2, "is not a folder"},
      {"demo --extract", demo, Input::Missing, 0, ""},
      {"demo --extract", demo, Input::Binary, 2, "is not a folder"},
      {"export", exportGif, Input::Folder, 2, "is a folder"},
      {"export", exportGif, Input::Empty, 2, "is not a show: it is empty"},
      {"export", exportGif, Input::Missing, 2, "cannot open"},
      {"export", exportGif, Input::Binary, 2, "is not a show: no DOS program header"},
      {"export -o .html", exportHtml, Input::Folder, 2, "is a folder"},
      {"export -o .html", exportHtml, Input::Binary, 2, "no DOS program header"},
      {"lint", lint, Input::Folder, 2, "is a folder"},
      {"lint", lint, Input::Empty, 2, "is not a show: it is empty"},
      {"lint", lint, Input::Missing, 2, "cannot read"},
      {"lint", lint, Input::Binary, 2, "is not a show: no DOS program header"},
      {"lint --script", lintScript, Input::Empty, 0, ""},
  };
  for (const Case& c : cases) {
    std::string name = std::string(c.command) + " on a " + InputName(c.input);
    // Declared inside the loop so that no row works in the directory object of the row before,
    // where an earlier OUT.EXE or INPUT could change the result.
    TempDir dir;
    std::filesystem::path input = dir.path / "INPUT";
    MakeInput(input, c.input);
    testing::WriteBytes(dir.path / "script.txt", "CLS\r\n");
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
      if (a == "@")
        args.push_back(input.string());
      else if (a == "@out")
        args.push_back((dir.path / "OUT.EXE").string());
      else if (a == "@gif" || a == "@html")
        args.push_back((dir.path / (a == "@gif" ? "OUT.GIF" : "OUT.HTML")).string());
      else if (a == "@script")
        args.push_back((dir.path / "script.txt").string());
      else
        args.push_back(a);
    }
    std::ostringstream out, err;
    // No row expects -1, so it cannot be mistaken for a real result.
    int status = -1;
    try {
      status = RunTextshow(args, out, err, false);
    } catch (...) {
      ADD_FAILURE() << name << ": an exception left the program";
      // With no status returned, the checks below would only add noise; the remaining rows still
      // run.
      continue;
    }
    EXPECT_EQ(status, c.status) << name << ": " << err.str();
    if (c.message.empty()) {
      EXPECT_EQ(err.str().find("textshow: INPUT"), std::string::npos) << name << ": " << err.str();
    } else {
      EXPECT_NE(err.str().find(c.message), std::string::npos) << name << ": " << err.str();
      EXPECT_NE(err.str().find("INPUT"), std::string::npos) << name << ": the message names the file";
    }
    // A refused extract must also leave standard output empty, so error text cannot mix with
    // extracted data.
    if (c.status == 2 && c.args[0] == "extract") {
      EXPECT_EQ(out.str(), "") << name << ": nothing printed";
    }
  }
}

}  // namespace
}  // namespace textshow
