// The shell completions that the build makes from the live command line:
// bash and fish are asked what a partly typed command line completes to;
// zsh's script is checked by zsh's own parser. Each shell's part skips
// where the shell is missing.
#include <gtest/gtest.h>

#include <string>

#include "show_runner.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::Shell;
using testing::TempDir;

bool Have(const std::string& program) {
  bool ok = false;
  Shell("command -v " + program, &ok);
  return ok;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Case {
  std::string line;                 // what is typed before TAB
  std::vector<std::string> offers;  // words the completion must offer
  std::vector<std::string> never;   // words it must not offer
};

// Cases both shells answer alike; the folder holds SHOW.EXE and a folder
// named shows.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"textshow --co", {"--colors"}, {"--crlf"}},
      {"textshow --colors ", {"truecolor", "256", "16"}, {"SHOW.EXE"}},
      {"textshow pa", {"pack"}, {"demo"}},
      {"textshow pack --", {"--output", "--crlf", "--help"}, {"--colors"}},
      {"textshow demo --", {"--extract", "--headless", "--colors"}, {"--script"}},
      {"textshow --headless SH", {"SHOW.EXE"}, {}},
      {"textshow --wav ", {"SHOW.EXE"}, {}},
      {"textshow --seed ", {}, {"SHOW.EXE"}},
      {"textshow help SHA", {"SHADOW-ON", "SHADOW-OFF", "SHAKE"}, {"LOAD"}},
  };
  return cases;
}

void Check(const Case& c, const std::string& offered, const char* shell) {
  std::string padded = " " + offered + " ";
  for (const std::string& w : c.offers)
    EXPECT_NE(padded.find(" " + w + " "), std::string::npos) << shell << ": \"" << c.line << "\" lacks " << w
                                                             << "; offered:" << padded;
  for (const std::string& w : c.never)
    EXPECT_EQ(padded.find(" " + w + " "), std::string::npos) << shell << ": \"" << c.line << "\" offers " << w;
}

TEST(Completion, Bash) {
  if (!Have("bash")) GTEST_SKIP() << "bash is not installed";
  TempDir dir;
  testing::WriteBytes(dir.path / "SHOW.EXE", "MZ");
  std::filesystem::create_directory(dir.path / "shows");
  std::string script = std::string(TEXTSHOW_DOCS_DIR) + "/textshow.bash";
  for (const Case& c : Cases()) {
    // COMP_WORDS as bash splits the line, with an empty last word after a blank.
    std::string command = "cd " + Quoted(dir.path.string()) + " && bash -c " +
                          Quoted("source " + script +
                                 "; read -ra COMP_WORDS <<< \"$1\"; [[ $1 == *' ' ]] && COMP_WORDS+=(''); "
                                 "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _textshow; echo \"${COMPREPLY[*]}\"") +
                          " _ " + Quoted(c.line);
    bool ok = false;
    std::string offered = Shell(command, &ok);
    ASSERT_TRUE(ok) << c.line;
    while (!offered.empty() && offered.back() == '\n') offered.pop_back();
    Check(c, offered, "bash");
  }
}

TEST(Completion, Fish) {
  if (!Have("fish")) GTEST_SKIP() << "fish is not installed";
  TempDir dir;
  testing::WriteBytes(dir.path / "SHOW.EXE", "MZ");
  std::filesystem::create_directory(dir.path / "shows");
  std::string script = std::string(TEXTSHOW_DOCS_DIR) + "/textshow.fish";
  for (const Case& c : Cases()) {
    std::string command = "cd " + Quoted(dir.path.string()) + " && HOME=" + Quoted(dir.path.string()) +
                          " fish --no-config -c " + Quoted("source " + script + "; complete -C $argv[1]") + " " +
                          Quoted(c.line);
    bool ok = false;
    std::string out = Shell(command, &ok);
    ASSERT_TRUE(ok) << c.line;
    // One candidate a line, a tab before its description.
    std::string offered;
    size_t pos = 0;
    while (pos < out.size()) {
      size_t end = out.find('\n', pos);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(pos, end - pos);
      offered += " " + line.substr(0, line.find('\t'));
      pos = end + 1;
    }
    Check(c, offered, "fish");
  }
}

TEST(Completion, ZshParses) {
  if (!Have("zsh")) GTEST_SKIP() << "zsh is not installed";
  bool ok = false;
  Shell("zsh -n " + std::string(TEXTSHOW_DOCS_DIR) + "/_textshow", &ok);
  EXPECT_TRUE(ok);
  std::string script = testing::ReadText(std::string(TEXTSHOW_DOCS_DIR) + "/_textshow");
  EXPECT_EQ(script.rfind("#compdef textshow\n", 0), 0u);
  EXPECT_NE(script.find("(truecolor 256 16)"), std::string::npos);
}

}  // namespace
}  // namespace textshow
