// The layers of src/, checked on the #include lines: app -> engine ->
// screens/text/sound -> console -> frontends, base/ below all of them,
// authoring/ beside app and used by nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace textshow {
namespace {

// A folder's place in the order: a file may include its own folder, base/,
// and the folders of a lower rank. Folders of the same rank are siblings.
std::optional<int> LayerRank(const std::string& folder) {
  struct Layer {
    const char* folder;
    int rank;
  };
  static const Layer layers[] = {
      {"base", 0},   {"frontends", 1}, {"console", 2}, {"screens", 3},
      {"text", 3},   {"sound", 3},     {"engine", 4},
      // The authors' readers and writers stand above the player: the lint
      // runs the engine's own reader, the screen pictures use the
      // frontends' rasterizer. Only app (and authoring's own asset tool)
      // includes them.
      {"authoring", 5}, {"app", 6},
  };
  for (const Layer& l : layers)
    if (folder == l.folder) return l.rank;
  return std::nullopt;
}

std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

// Why a file of src/ (its path under src/) may not include the header
// (as the include line names it), or nothing when it may.
std::optional<std::string> RefusedInclude(const std::string& file, const std::string& header) {
  std::string from = TopFolder(file);
  std::string to = TopFolder(header);
  if (header.find('/') == std::string::npos) return "names no folder";
  std::optional<int> fromRank = LayerRank(from);
  std::optional<int> toRank = LayerRank(to);
  if (!fromRank) return from + "/ is not a layer";
  if (!toRank) return to + "/ is not a layer";
  if (from == to) return std::nullopt;
  if (from == "base") return "base/ includes nothing of ours";
  if (to == "base") return std::nullopt;
  if (to == "authoring" && from != "app") return "authoring/ is included only by app/ and its own tool";
  if (*toRank == *fromRank) return from + "/ and " + to + "/ are siblings, which never include each other";
  if (*toRank > *fromRank) return "an include upward, from " + from + "/ to " + to + "/";
  return std::nullopt;
}

// The header a line includes with quotes (#include "..."), or nothing.
std::optional<std::string> QuotedInclude(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return std::nullopt;
  size_t end = line.find('"', i + 1);
  if (end == std::string::npos) return std::nullopt;
  return line.substr(i + 1, end - i - 1);
}

// Every include of the tree under src that the layers refuse, as
// "path:line: includes HEADER: reason".
std::vector<std::string> LayerViolations(const std::filesystem::path& src) {
  std::vector<std::string> found;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::string file = std::filesystem::relative(path, src).generic_string();
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::optional<std::string> header = QuotedInclude(line);
      if (!header) continue;
      if (std::optional<std::string> why = RefusedInclude(file, *header))
        found.push_back(file + ":" + std::to_string(number) + ": includes " + *header + ": " + *why);
    }
  }
  return found;
}

TEST(Layers, EveryIncludeOfTheSourceRunsDownward) {
  std::vector<std::string> found = LayerViolations(std::filesystem::path(TEXTSHOW_SOURCE_DIR) / "src");
  std::string all;
  for (const std::string& v : found) all += "  src/" + v + "\n";
  EXPECT_TRUE(found.empty()) << "includes against the layers:\n" << all;
}

// The build names every source file in its layer's list (src/sources.cmake):
// a file missing there would not be built at all.
TEST(Layers, EverySourceFileIsInItsLayersList) {
  std::filesystem::path src = std::filesystem::path(TEXTSHOW_SOURCE_DIR) / "src";
  std::ifstream in(src / "sources.cmake");
  ASSERT_TRUE(in) << "src/sources.cmake";
  std::string lists((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The words of the file that end in .cpp (the last of a list before its
  // closing parenthesis).
  std::vector<std::string> named;
  std::istringstream words(lists);
  for (std::string word; words >> word;) {
    if (!word.empty() && word.back() == ')') word.pop_back();
    if (word.size() > 4 && word.compare(word.size() - 4, 4, ".cpp") == 0) named.push_back(word);
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    std::string file = std::filesystem::relative(entry.path(), src).generic_string();
    EXPECT_NE(std::find(named.begin(), named.end(), file), named.end())
        << "src/" << file << " is in no list of src/sources.cmake";
  }
  for (const std::string& file : named) EXPECT_TRUE(std::filesystem::exists(src / file)) << file << " is listed but missing";
}

TEST(Layers, TheRulesRefuseWhatTheyShould) {
  struct Case {
    const char* file;
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"app/play.cpp", "frontends/window.h", true},
      {"app/lint_command.cpp", "authoring/lint.h", true},
      {"engine/show.cpp", "screens/store.h", true},
      {"screens/effects/wipes.cpp", "screens/store.h", true},
      {"text/banner.cpp", "console/machine.h", true},
      {"console/clock.cpp", "frontends/frontend.h", true},
      {"frontends/export/gif.cpp", "frontends/export/bits.h", true},
      {"frontends/raster.cpp", "base/fonts.h", true},
      {"engine/trace.cpp", "base/cp437.h", true},
      {"authoring/lint.cpp", "engine/flow.h", true},
      {"authoring/assets_tool.cpp", "authoring/carrier.h", true},
      {"frontends/window.cpp", "console/machine.h", false},
      {"console/clock.cpp", "engine/show.h", false},
      {"engine/show.cpp", "app/play.h", false},
      {"text/banner.cpp", "screens/store.h", false},
      {"sound/sound.cpp", "text/window.h", false},
      {"screens/store.cpp", "sound/music.h", false},
      {"base/cp437.cpp", "frontends/frame.h", false},
      {"base/fonts.cpp", "app/version.h", false},
      {"engine/show.cpp", "authoring/lint.h", false},
      {"frontends/web.cpp", "authoring/utf8.h", false},
      {"authoring/assets_tool.cpp", "app/carrier.h", false},
      {"engine/show.cpp", "tools/x.h", false},
      {"misc/x.cpp", "base/cp437.h", false},
      {"engine/show.cpp", "show.h", false},
  };
  for (const Case& c : cases) {
    std::optional<std::string> why = RefusedInclude(c.file, c.header);
    EXPECT_EQ(!why.has_value(), c.allowed) << c.file << " including " << c.header << ": " << why.value_or("allowed");
  }
}

TEST(Layers, AViolationIsNamedByFileAndLine) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path / "console");
  std::filesystem::create_directories(dir.path / "screens/effects");
  testing::WriteBytes(dir.path / "console/clock.cpp",
                      "// clock\n#include \"console/clock.h\"\n\n#include <vector>\n  #  include \"engine/show.h\"\n");
  testing::WriteBytes(dir.path / "screens/effects/wipes.cpp",
                      "#include \"screens/store.h\"\n#include \"text/window.h\"\n");
  testing::WriteBytes(dir.path / "screens/notes.txt", "#include \"app/play.h\"\n");
  std::vector<std::string> found = LayerViolations(dir.path);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "console/clock.cpp:5: includes engine/show.h: an include upward, from console/ to engine/");
  EXPECT_EQ(found[1],
            "screens/effects/wipes.cpp:2: includes text/window.h: screens/ and text/ are siblings, which never "
            "include each other");
}

}  // namespace
}  // namespace textshow
