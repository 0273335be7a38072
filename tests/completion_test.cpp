// The shell completions that the build makes from the live command line:
// bash, fish and zsh are asked what a partly typed command line completes
// to. Each shell's part skips where the shell is missing.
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
      {"textshow --drive ", {}, {"shows", "SHOW.EXE"}},
      {"textshow demo --extract ", {"shows"}, {"SHOW.EXE"}},
      {"textshow help SHA", {"SHADOW-ON", "SHADOW-OFF", "SHAKE"}, {"LOAD"}},
      {"textshow pack SH", {"SHOW.EXE"}, {}},
      // A first argument with choices, then files.
      {"textshow screen ", {"convert", "show"}, {"SHOW.EXE"}},
      {"textshow screen convert SH", {"SHOW.EXE"}, {}},
      // Options whose names are checked by the command itself still offer them.
      {"textshow export --format ", {"gif", "png", "mp4", "webm", "cast", "pdf", "wav", "html"}, {"SHOW.EXE"}},
      {"textshow screen convert --to ", {"scr", "bin", "ans", "txt", "png"}, {"SHOW.EXE"}},
      {"textshow lib extract --to ", {"scr", "ans", "png"}, {"SHOW.EXE"}},
  };
  return cases;
}

// The folder the cases complete in: a file SHOW.EXE and a folder shows.
struct ShowFolder {
  TempDir dir;
  ShowFolder() {
    testing::WriteBytes(dir.path / "SHOW.EXE", "MZ");
    std::filesystem::create_directory(dir.path / "shows");
  }
};

void Check(const Case& c, const std::string& offered, const char* shell) {
  // A folder is offered as "shows" or "shows/", as the shell has it.
  std::string padded;
  for (char ch : " " + offered + " ") {
    if (ch == ' ' && !padded.empty() && padded.back() == '/') padded.pop_back();
    padded += ch;
  }
  for (const std::string& w : c.offers)
    EXPECT_NE(padded.find(" " + w + " "), std::string::npos) << shell << ": \"" << c.line << "\" lacks " << w
                                                             << "; offered:" << padded;
  for (const std::string& w : c.never)
    EXPECT_EQ(padded.find(" " + w + " "), std::string::npos) << shell << ": \"" << c.line << "\" offers " << w;
}

TEST(Completion, Bash) {
  if (!Have("bash")) GTEST_SKIP() << "bash is not installed";
  ShowFolder folder;
  const TempDir& dir = folder.dir;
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
  ShowFolder folder;
  const TempDir& dir = folder.dir;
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

// zsh completes only inside its line editor: an interactive zsh on a
// pseudo-terminal (zsh's zpty module) gets the line and a TAB, then the line
// is made a comment and a marker echoed, and everything the editor drew up
// to the marker is what the completion offered.
constexpr const char* kZshDriver = R"(zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "setopt interactivecomments; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D; PS1='> '"
zpty -w -n z "$2"$'\t'
zpty -w -n z $'\x01#\n'
zpty -w z 'echo COMPLETION-DONE'
all=""
while zpty -r z chunk; do all+=$chunk; [[ $all == *COMPLETION-DONE*COMPLETION-DONE* ]] && break; done
zpty -d z
print -r -- "${all#*compinit -u -D}" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr '\r\n' '  '
)";

TEST(Completion, Zsh) {
  if (!Have("zsh") || !Have("timeout")) GTEST_SKIP() << "zsh is not installed";
  bool ok = false;
  Shell("zsh -n " + std::string(TEXTSHOW_DOCS_DIR) + "/_textshow", &ok);
  ASSERT_TRUE(ok) << "zsh cannot parse _textshow";
  ShowFolder folder;
  const TempDir& dir = folder.dir;
  testing::WriteBytes(dir.path / "driver.zsh", kZshDriver);
  for (const Case& c : Cases()) {
    std::string command = "cd " + Quoted(dir.path.string()) + " && timeout 60 zsh -f driver.zsh " +
                          Quoted(TEXTSHOW_DOCS_DIR) + " " + Quoted(c.line);
    std::string out = Shell(command, &ok);
    ASSERT_TRUE(ok) << c.line;
    // Words as the editor drew them, one blank apart.
    std::string offered;
    for (char ch : out) offered += (ch == '\t' || ch == '#') ? ' ' : ch;
    Check(c, offered, "zsh");
  }
}

}  // namespace
}  // namespace textshow
