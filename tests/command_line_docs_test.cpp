// The command line's documentation against its live definitions: every
// subcommand answers --help, --version names the revision, and every
// option that a subcommand accepts appears in textshow(1) (made at build
// time) and in the README. The listing is read from the program itself.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/cli.h"
#include "app/cli_listing.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::ReadText;
using testing::Shell;

std::vector<CliSubcommandInfo> LiveListing() {
  std::ostringstream out, err;
  EXPECT_EQ(RunTextshow({kCliListingFlag}, out, err, false), 0) << err.str();
  return ReadCliListing(out.str());
}

// An option name as roff writes it: every dash escaped.
std::string RoffName(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(CommandLineDocs, TheListingHoldsTheSubcommandsAndTheirOptions) {
  std::vector<CliSubcommandInfo> cli = LiveListing();
  ASSERT_GE(cli.size(), 6u);
  EXPECT_EQ(cli[0].name, "play");
  EXPECT_TRUE(cli[0].isDefault);
  for (const CliSubcommandInfo& s : cli) {
    bool hasHelp = false;
    for (const CliOptionInfo& o : s.options) hasHelp = hasHelp || o.names.back() == "--help";
    EXPECT_TRUE(hasHelp) << s.name;
  }
  // The values of --colors come from its check, and the demo takes play's
  // options but --script.
  for (const CliSubcommandInfo& s : cli) {
    if (s.name != "demo") continue;
    bool colors = false, script = false;
    for (const CliOptionInfo& o : AcceptedOptions(cli, s)) {
      colors = colors || (o.names.back() == "--colors" && o.choices == std::vector<std::string>{"truecolor", "256", "16"});
      script = script || o.names.back() == "--script";
    }
    EXPECT_TRUE(colors);
    EXPECT_FALSE(script);
  }
}

TEST(CommandLineDocs, EverySubcommandAnswersHelp) {
  for (const CliSubcommandInfo& s : LiveListing()) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow({s.name, "--help"}, out, err, false), 0) << s.name << ": " << err.str();
    EXPECT_NE(out.str().find("textshow"), std::string::npos) << s.name << ": " << out.str();
    for (const CliOptionInfo& o : s.options)
      EXPECT_NE(out.str().find(o.names.back()), std::string::npos) << s.name << " --help lacks " << o.names.back();
  }
}

TEST(CommandLineDocs, VersionNamesTheRevision) {
  const std::vector<std::string> forms[] = {{"--version"}, {"version"}};
  for (const auto& args : forms) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(args, out, err, false), 0) << args[0];
    EXPECT_EQ(out.str().rfind(std::string("textshow ") + TEXTSHOW_VERSION + " (git ", 0), 0u) << args[0] << ": " << out.str();
  }
}

TEST(CommandLineDocs, TheManualPageListsEveryOption) {
  std::string page = ReadText(std::string(TEXTSHOW_DOCS_DIR) + "/textshow.1");
  ASSERT_FALSE(page.empty()) << "textshow.1 was not made";
  for (const CliSubcommandInfo& s : LiveListing()) {
    EXPECT_NE(page.find(".SS \"textshow " + std::string(s.isDefault ? "[" : "") + s.name), std::string::npos) << s.name;
    for (const CliOptionInfo& o : s.options)
      for (const std::string& n : o.names)
        EXPECT_NE(page.find(o.positional ? n : "\\fB\\%" + RoffName(n) + "\\fR"), std::string::npos)
            << "textshow(1) lacks " << s.name << " " << n;
  }
}

// Whether the text names the option as a word of its own: "--colors" in
// "`--colors truecolor`", not in "--colorsx"; "-o" in "pack SCRIPT -o CARRIER".
bool Names(const std::string& text, const std::string& option) {
  auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    bool startsWord = at == 0 || !partOfName(text[at - 1]);
    bool endsWord = at + option.size() == text.size() || !partOfName(text[at + option.size()]);
    if (startsWord && endsWord) return true;
  }
  return false;
}

TEST(CommandLineDocs, TheReadmeNamesEveryOption) {
  std::string readme = ReadText(std::string(TEXTSHOW_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());
  for (const CliSubcommandInfo& s : LiveListing()) {
    for (const CliOptionInfo& o : s.options) {
      const std::string& n = o.names.back();
      if (o.positional || n == "--help" || n == "--version") continue;
      bool named = false;
      for (const std::string& name : o.names) named = named || Names(readme, name);
      EXPECT_TRUE(named) << "README.md lacks " << s.name << " " << n << " (the README names every option)";
    }
  }
}

// A subcommand exists only through the program's table of them; one that
// the README's code blocks show must be in the listing too (and so in the
// manual and the completions).
TEST(CommandLineDocs, TheReadmeShowsNoSubcommandTheListingLacks) {
  std::string readme = ReadText(std::string(TEXTSHOW_SOURCE_DIR) + "/README.md");
  std::set<std::string> names;
  for (const CliSubcommandInfo& s : LiveListing()) names.insert(s.name);
  std::istringstream lines(readme);
  bool inCode = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) inCode = !inCode;
    if (!inCode || line.rfind("textshow ", 0) != 0) continue;
    std::string word = line.substr(9, line.find(' ', 9) - 9);
    if (word.empty() || !std::islower(static_cast<unsigned char>(word[0]))) continue;
    EXPECT_TRUE(names.count(word)) << "README.md shows \"textshow " << word
                                   << "\", which the command line's table of subcommands lacks";
  }
}

// The README's exports of the demo, run as they stand (into a folder of
// the test's own), end as an export that went well ends: status 0.
TEST(CommandLineDocs, TheReadmesDemoExportsSucceed) {
  std::string readme = ReadText(std::string(TEXTSHOW_SOURCE_DIR) + "/README.md");
  std::istringstream lines(readme);
  testing::TempDir dir;
  int found = 0;
  for (std::string line; std::getline(lines, line);) {
    // The usage lines name their values ([OPTIONS], OUT); the examples give them.
    if (line.rfind("textshow demo --export ", 0) != 0 || line.find('[') != std::string::npos) continue;
    std::string command = line.substr(0, line.find('#'));
    std::istringstream words(command.substr(9));
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--export") args[i + 1] = (dir.path / std::filesystem::path(args[i + 1]).filename()).string();
    args.push_back("--quiet");
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(args, out, err, false), 0) << line << ": " << err.str();
    ++found;
  }
  EXPECT_GE(found, 2) << "the README shows the demo's exports";
}

TEST(CommandLineDocs, ManualPagesFormatWithoutWarnings) {
  bool ok = false;
  Shell("command -v groff", &ok);
  if (!ok) GTEST_SKIP() << "groff is not installed";
  for (const char* page : {"textshow.1", "textshow-script.5"}) {
    std::string path = std::string(TEXTSHOW_DOCS_DIR) + "/" + page;
    std::string warnings = Shell("groff -man -Tutf8 -ww -z " + path + " 2>&1", &ok);
    EXPECT_TRUE(ok) << page;
    EXPECT_EQ(warnings, "") << page;
  }
}

}  // namespace
}  // namespace textshow
