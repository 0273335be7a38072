// A show's web page without a browser: the carrier refused as the player
// refuses it, the files a page holds, and the page's assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/cli.h"
#include "authoring/carrier.h"
#include "test_support.h"
#include "web_support.h"

namespace textshow {
namespace {

std::string Script(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

void WriteCarrier(const std::filesystem::path& p, const std::string& script) {
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  testing::WriteBytes(p, std::string(carrier.begin(), carrier.end()));
}

TEST(WebPage, RefusesACarrierAsThePlayerDoes) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no such file
    size_t size;
  };
  const Case cases[] = {
      {"five bytes", "MZ\x00\x00\x01", 5},
      {"script start before the file", "MZ\x10\x00\x00\x00", 6},
      {"no such file", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::path carrier = dir.path / "BAD.EXE";
    std::filesystem::remove(carrier);
    if (c.bytes) testing::WriteBytes(carrier, std::string(c.bytes, c.size));
    std::ostringstream playOut, playErr;
    int played = RunTextshow({"--headless", carrier.string()}, playOut, playErr, false);
    ASSERT_NE(played, 0) << c.name;

    WebPageOptions o;
    o.carrier = carrier.string();
    o.output = (dir.path / "bad.html").string();
    ShowPageContent content;
    int status = -1;
    std::string error;
    EXPECT_FALSE(CollectPageFiles(o, content, status, error)) << c.name;
    EXPECT_EQ(status, played) << c.name;
    if (!testing::HaveWebPlayer()) continue;
    std::ostringstream err;
    EXPECT_EQ(WriteWebPage(o, err), played) << c.name;
    EXPECT_EQ(err.str(), playErr.str()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(o.output)) << c.name;
  }
}

TEST(WebPage, HoldsTheFilesTheScriptReaches) {
  testing::TempDir dir;
  std::filesystem::path show = dir.path / "show";
  std::filesystem::create_directories(show / "screens");
  std::filesystem::create_directories(show / "notes");
  WriteCarrier(show / "SHOW.EXE", Script({
                                      ":FIRST",
                                      "LOAD screens\\title.scr 1",
                                      "OPEN pics",
                                      "XPLAY TUNE.MUS,1",
                                      "SBPLAY bang.voc",
                                      "LOAD ..\\SECRET.SCR 1",
                                      "LOAD \\GONE.SCR 1",
                                      "WAIT",
                                  }));
  struct File {
    std::string path;  // inside the show's folder
    bool inPage;       // without --include
  };
  const File files[] = {
      {"screens/Title.SCR", true}, {"PICS.LBR", true},  {"tune.mus", true},
      {"BANG.VOC", true},          {"UNUSED.DAT", false}, {"notes/readme.txt", false},
  };
  for (const File& f : files) testing::WriteBytes(show / f.path, "bytes of " + f.path);
  testing::WriteBytes(dir.path / "SECRET.SCR", "outside the folder");

  WebPageOptions o;
  o.carrier = (show / "SHOW.EXE").string();
  ShowPageContent content;
  int status = -1;
  std::string error;
  ASSERT_TRUE(CollectPageFiles(o, content, status, error)) << error;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(content.carrierPath, "SHOW.EXE");
  EXPECT_EQ(content.title, "SHOW.EXE");
  auto has = [&](const std::string& path) {
    return std::any_of(content.files.begin(), content.files.end(), [&](const PageFile& f) { return f.path == path; });
  };
  EXPECT_TRUE(has("SHOW.EXE"));
  for (const File& f : files) EXPECT_EQ(has(f.path), f.inPage) << f.path;
  EXPECT_EQ(content.files.size(), 5u);
  for (const PageFile& f : content.files) {
    if (f.path == "SHOW.EXE") continue;
    EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.end()), "bytes of " + f.path) << f.path;
  }

  // --include adds a file or a folder inside the show's folder, and
  // refuses anything outside it.
  struct Include {
    const char* name;
    std::filesystem::path path;
    bool accepted;
    const char* added;
  };
  const Include includes[] = {
      {"a file", show / "UNUSED.DAT", true, "UNUSED.DAT"},
      {"a folder", show / "notes", true, "notes/readme.txt"},
      {"a file outside", dir.path / "SECRET.SCR", false, nullptr},
      {"a missing file", show / "MISSING.DAT", false, nullptr},
  };
  for (const Include& inc : includes) {
    WebPageOptions with = o;
    with.includes = {inc.path.string()};
    ShowPageContent c;
    error.clear();
    EXPECT_EQ(CollectPageFiles(with, c, status, error), inc.accepted) << inc.name << ": " << error;
    if (!inc.accepted) {
      EXPECT_EQ(status, 2) << inc.name;
      EXPECT_NE(error.find("--include"), std::string::npos) << inc.name << ": " << error;
      continue;
    }
    EXPECT_TRUE(std::any_of(c.files.begin(), c.files.end(), [&](const PageFile& f) { return f.path == inc.added; }))
        << inc.name;
  }
}

TEST(WebPage, Base64AndEscapes) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case base64[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
                         {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const Case& c : base64) EXPECT_EQ(Base64(c.in), c.out) << c.out;
  EXPECT_EQ(ScriptJsonString("a\"b\\c</script>\n"), "\"a\\\"b\\\\c\\u003c/script\\u003e\\u000a\"");
  EXPECT_EQ(HtmlEscape("<b>&\"x\""), "&lt;b&gt;&amp;&quot;x&quot;");
}

TEST(WebPage, AssemblesThePageFromItsTemplate) {
  WebPlayerFiles player;
  player.playerJs = "var p = '</script>';";
  player.playerWasm = std::string_view("\0asm", 4);
  player.pageHtml = "<title>@TITLE@</title>@SHOW@|@WASM@|<script>@PLAYER_JS@</script><script>@PAGE_JS@</script>";
  player.pageJs = "page();";
  ShowPageContent content;
  content.title = "A & B";
  content.carrierPath = "SHOW.EXE";
  content.options = kPageMono;
  content.files.push_back({"SHOW.EXE", {'M', 'Z'}});
  std::string page = ShowPageHtml(player, content);
  EXPECT_EQ(page,
            "<title>A &amp; B</title>{\"title\": \"A \\u0026 B\", \"carrier\": \"SHOW.EXE\", \"options\": 2, \"files\": "
            "[{\"path\": \"SHOW.EXE\", \"data\": \"TVo=\"}]}|AGFzbQ==|<script>var p = '<\\/script>';</script>"
            "<script>page();</script>");
  // The title's & is escaped in JSON too, through ScriptJsonString's \u0026.
  EXPECT_EQ(page.find("\"A & B\""), std::string::npos);

  WebPlayerFiles broken = player;
  broken.pageHtml = "<title>@TITLE@</title>";
  EXPECT_EQ(ShowPageHtml(broken, content), "") << "a template without its placeholders";
  WebPlayerFiles none;
  EXPECT_EQ(ShowPageHtml(none, content), "") << "a build without the player";
}

}  // namespace
}  // namespace textshow
