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

// Ends each line with CR LF, the last one too, and gives an empty string for an empty list.
std::string Script(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

void WriteCarrier(const std::filesystem::path& p, const std::string& script) {
  // Both conversions copy by iterator range, so zero bytes in the packed carrier do not cut it
  // short.
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  testing::WriteBytes(p, std::string(carrier.begin(), carrier.end()));
}

// The headless player's own status and error text are the expected values here, so the test holds
// no messages of its own. Each bad carrier goes through the player, then CollectPageFiles, then
// WriteWebPage and the export command, and all must agree.
TEST(WebPage, RefusesACarrierAsThePlayerDoes) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no such file
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    size_t size;
  };
  const Case cases[] = {
      {"five bytes", "MZ\x00\x00\x01", 5},
      {"script start before the file", "MZ\x10\x00\x00\x00", 6},
      {"no such file", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::path carrier = dir.path / "BAD.EXE";
    // All cases share one file name; without this the missing-file case would find the carrier of
    // the case before it.
    std::filesystem::remove(carrier);
    if (c.bytes) testing::WriteBytes(carrier, std::string(c.bytes, c.size));
    std::ostringstream playOut, playErr;
    int played = RunTextshow({"--headless", carrier.string()}, playOut, playErr, false);
    // If the player accepted the carrier, the comparisons below would no longer be about a
    // refusal.
    ASSERT_NE(played, 0) << c.name;

    WebPageOptions o;
    o.carrier = carrier.string();
    o.output = (dir.path / "bad.html").string();
    ShowPageContent content;
    // Starts at a value other than success, so a refusal has to set it.
    int status = -1;
    std::string error;
    EXPECT_FALSE(CollectPageFiles(o, content, status, error)) << c.name;
    EXPECT_EQ(status, played) << c.name;
    // A build without the web player refuses an export with a message of its own, so only the
    // check of CollectPageFiles above holds there.
    if (!testing::HaveWebPlayer()) continue;
    std::ostringstream err;
    EXPECT_EQ(WriteWebPage(o, err), played) << c.name;
    // The whole text is compared, not a part of it: a user gets the same words from playing and
    // from exporting.
    EXPECT_EQ(err.str(), playErr.str()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(o.output)) << c.name;
    // The export command says the same.
    std::ostringstream exportOut, exportErr;
    EXPECT_EQ(RunTextshow({"export", carrier.string(), "-o", o.output}, exportOut, exportErr, false), played) << c.name;
    EXPECT_EQ(exportErr.str(), playErr.str()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(o.output)) << c.name;
  }
}

TEST(WebPage, HoldsTheFilesTheScriptReaches) {
  testing::TempDir dir;
  std::filesystem::path show = dir.path / "show";
  std::filesystem::create_directories(show / "screens");
  std::filesystem::create_directories(show / "notes");
  // The names are written as a DOS script may write them: in another case than on disk, with
  // backslashes, and for OPEN without the extension, so "pics" has to reach PICS.LBR. The last two
  // LOADs name a file above the folder and one that does not exist; neither may get into the page,
  // and neither makes the collection fail.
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
  // The page must hold a path as the disk spells it, not as the script does: screens/Title.SCR for
  // "screens\title.scr".
  const File files[] = {
      {"screens/Title.SCR", true}, {"PICS.LBR", true},  {"tune.mus", true},
      {"BANG.VOC", true},          {"UNUSED.DAT", false}, {"notes/readme.txt", false},
  };
  // The content repeats the path, so bytes stored under the wrong name show up in the comparison
  // below.
  for (const File& f : files) testing::WriteBytes(show / f.path, "bytes of " + f.path);
  // This file really exists, so its absence from the page comes from where it lies and not from a
  // failed lookup.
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
  // The comparison is exact, case included.
  auto has = [&](const std::string& path) {
    return std::any_of(content.files.begin(), content.files.end(), [&](const PageFile& f) { return f.path == path; });
  };
  EXPECT_TRUE(has("SHOW.EXE"));
  for (const File& f : files) EXPECT_EQ(has(f.path), f.inPage) << f.path;
  // The carrier and the four files marked true. The exact count also catches SECRET.SCR or
  // GONE.SCR held under some unexpected path.
  EXPECT_EQ(content.files.size(), 5u);
  for (const PageFile& f : content.files) {
    // The carrier holds the packed script, not the "bytes of" text.
    if (f.path == "SHOW.EXE") continue;
    EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.end()), "bytes of " + f.path) << f.path;
  }

  // --include adds a file or a folder inside the show's folder, and
  // refuses anything outside it.
  struct Include {
    const char* name;
    std::filesystem::path path;
    bool accepted;
    // The path expected in the page, relative to the show's folder; null where the include is
    // refused and nothing is looked up.
    const char* added;
  };
  const Include includes[] = {
      {"a file", show / "UNUSED.DAT", true, "UNUSED.DAT"},
      {"a folder", show / "notes", true, "notes/readme.txt"},
      {"a file outside", dir.path / "SECRET.SCR", false, nullptr},
      {"a missing file", show / "MISSING.DAT", false, nullptr},
  };
  for (const Include& inc : includes) {
    // A fresh copy for each case, so one include cannot help the next case pass.
    WebPageOptions with = o;
    with.includes = {inc.path.string()};
    ShowPageContent c;
    // A message left from an earlier case could otherwise satisfy the search for "--include"
    // below.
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

// Covers how a drive letter turns into a place in the page. A file from a folder outside the show
// is stored under its letter, one from inside the show under the show's own folder with drive 0,
// so E:\C.SCR becomes sub/C.SCR without a letter.
TEST(WebPage, HoldsTheFilesReachedThroughDrives) {
  testing::TempDir dir;
  std::filesystem::path show = dir.path / "show";
  std::filesystem::create_directories(show);
  // Between them the lines try a full path, a lower-case letter with no backslash after it, a
  // rooted path without a letter, which goes to drive C, and a climb out of D's folder with "..".
  WriteCarrier(show / "SHOW.EXE", Script({
                                      "LOAD D:\\PICS\\A.SCR 1",
                                      "LOAD d:b.scr 1",
                                      "LOAD E:\\C.SCR 1",
                                      "LOAD \\X.SCR 1",
                                      "LOAD D:\\..\\SECRET.SCR 1",
                                      "LOAD HERE.SCR 1",
                                      "WAIT",
                                  }));
  // SECRET.SCR lies right above D's folder, where D:\..\SECRET.SCR would lead if climbing were
  // allowed. EXTRA.TXT is named by no script line and can only come in through --include.
  const std::filesystem::path made[] = {dir.path / "data/PICS/A.SCR", dir.path / "data/B.SCR",
                                        show / "sub/C.SCR",           dir.path / "cdrive/X.SCR",
                                        dir.path / "SECRET.SCR",      show / "HERE.SCR",
                                        dir.path / "data/EXTRA.TXT"};
  for (const auto& p : made) {
    std::filesystem::create_directories(p.parent_path());
    testing::WriteBytes(p, "bytes");
  }
  WebPageOptions o;
  o.carrier = (show / "SHOW.EXE").string();
  // D outside the folder, E inside it, C (the root of "\") outside; a
  // later mapping of a letter wins, as in the player.
  o.drives = {{'D', (dir.path / "nowhere").string()}, {'d', (dir.path / "data").string()},
              {'E', (show / "sub").string()}, {'C', (dir.path / "cdrive").string()}};
  struct Case {
    const char* name;
    bool safe;
    std::vector<std::pair<char, std::string>> files;  // (drive, path) in the page, in its order
  };
  // The order is part of the check: by drive first, with 0 before the letters, then by path. With
  // safe set, what is reached through C and D drops out, but sub/C.SCR stays because E's folder
  // lies inside the show's.
  const Case cases[] = {
      {"mapped", false,
       {{0, "HERE.SCR"}, {0, "SHOW.EXE"}, {0, "sub/C.SCR"}, {'C', "X.SCR"}, {'D', "B.SCR"}, {'D', "PICS/A.SCR"}}},
      {"--safe: nothing through the drives outside", true, {{0, "HERE.SCR"}, {0, "SHOW.EXE"}, {0, "sub/C.SCR"}}},
  };
  for (const Case& c : cases) {
    WebPageOptions with = o;
    with.safe = c.safe;
    ShowPageContent content;
    int status = -1;
    std::string error;
    ASSERT_TRUE(CollectPageFiles(with, content, status, error)) << c.name << ": " << error;
    std::vector<std::pair<char, std::string>> got;
    for (const PageFile& f : content.files) got.emplace_back(f.drive, f.path);
    EXPECT_EQ(got, c.files) << c.name;
    std::vector<std::pair<char, std::string>> drives;
    for (const PageDrive& d : content.drives) drives.emplace_back(d.letter, d.folder);
    // The expected order is that of o.drives from the last to the first, with the overridden first
    // mapping of D gone and the letter 'd' in upper case. The list is the same with safe set: only
    // the files are held back, not the mappings.
    const std::vector<std::pair<char, std::string>> wantDrives = {
        {'C', "/drives/C"}, {'E', "/show/sub"}, {'D', "/drives/D"}};
    EXPECT_EQ(drives, wantDrives) << c.name;
    // The page has to carry the flag itself, since the player inside it gets its options from
    // there.
    EXPECT_EQ((content.options & kPageSafe) != 0, c.safe) << c.name;
  }
  // --include takes a file of a drive's folder, and still refuses one
  // outside every folder.
  WebPageOptions with = o;
  with.includes = {(dir.path / "data/EXTRA.TXT").string()};
  ShowPageContent content;
  int status = -1;
  std::string error;
  ASSERT_TRUE(CollectPageFiles(with, content, status, error)) << error;
  EXPECT_TRUE(std::any_of(content.files.begin(), content.files.end(),
                          [](const PageFile& f) { return f.drive == 'D' && f.path == "EXTRA.TXT"; }));
  with.includes = {(dir.path / "SECRET.SCR").string()};
  EXPECT_FALSE(CollectPageFiles(with, content, status, error));
  EXPECT_NE(error.find("or a --drive folder"), std::string::npos) << error;
}

// textshow export -o SHOW.html: the page with the options that fit it,
// the others refused before anything is written.
TEST(WebPage, ExportCommandWritesThePage) {
  testing::TempDir dir;
  std::filesystem::path carrier = dir.path / "SHOW.EXE";
  WriteCarrier(carrier, Script({"WAIT"}));
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after CARRIER
    // The extension picks the format for .html, .htm and .gif; a.page has none of these and needs
    // --format html.
    const char* out;                // the output's name
    int status;                     // with the web player
    const char* said;               // in standard error
    // Null also means that no output file may exist after the run.
    const char* inPage;             // in the page when written
  };
  // The options number is a sum of flags: --mono, --no-mouse and --no-sound-card raise it from 16
  // to 30, and 2 of those 14 are kPageMono. Without --seed the page holds -1. The GIF row includes
  // an existing file, so the refusal is about the format and not about the path.
  const Case cases[] = {
      {"by extension", {}, "a.html", 0, "wrote", "\"options\": 16, \"seed\": -1"},
      {".htm", {}, "a.htm", 0, "wrote", "\"carrier\": \"SHOW.EXE\""},
      {"--format html", {"--format", "html"}, "a.page", 0, "wrote", "<!DOCTYPE html>"},
      {"the show's options", {"--mono", "--no-mouse", "--no-sound-card", "--seed", "7"}, "b.html", 0, "wrote",
       "\"options\": 30, \"seed\": 7"},
      {"--quiet", {"--quiet"}, "q.html", 0, "", "<!DOCTYPE html>"},
      {"--keys", {"--keys", "Space"}, "k.html", 2, "--keys does not apply to html export (the page takes the viewer's keys)",
       nullptr},
      {"--advance", {"--advance", "100"}, "k.html", 2, "--advance does not apply to html export", nullptr},
      {"--stop-after", {"--stop-after", "100"}, "k.html", 2, "--stop-after does not apply to html export", nullptr},
      {"--allow-run", {"--allow-run"}, "k.html", 2, "(a page never runs commands)", nullptr},
      {"--scale", {"--scale", "2"}, "k.html", 2, "--scale does not apply to html export", nullptr},
      {"--include in a GIF", {"--include", carrier.string()}, "k.gif", 2, "--include does not apply to gif export",
       nullptr},
  };
  for (const Case& c : cases) {
    std::filesystem::path out = dir.path / c.out;
    std::vector<std::string> args = {"export", carrier.string(), "-o", out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::ostringstream sout, serr;
    int status = RunTextshow(args, sout, serr, false);
    // Only the rows that should write a page change in a build without the player. The refused
    // options are checked in both builds, so their own message has to come before the one about
    // the missing player.
    if (c.status == 0 && !testing::HaveWebPlayer()) {
      EXPECT_EQ(status, 2) << c.name;
      EXPECT_NE(serr.str().find("without the web player"), std::string::npos) << c.name << ": " << serr.str();
      continue;
    }
    EXPECT_EQ(status, c.status) << c.name << ": " << serr.str();
    // Searching for an empty text would succeed in any output, so such a row demands that standard
    // error is empty.
    if (*c.said)
      EXPECT_NE(serr.str().find(c.said), std::string::npos) << c.name << ": " << serr.str();
    else
      EXPECT_EQ(serr.str(), "") << c.name;
    EXPECT_EQ(std::filesystem::exists(out), c.inPage != nullptr) << c.name;
    if (!c.inPage) continue;
    std::ifstream in(out);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(page.find(c.inPage), std::string::npos) << c.name;
    std::filesystem::remove(out);
  }
}

TEST(WebPage, Base64AndEscapes) {
  struct Case {
    std::string in;
    const char* out;
  };
  // The lengths run through one, two and no padding signs. The last row has bytes above 0x7F and a
  // zero at the end: FF FE 00 splits into the six-bit values 63, 63, 56 and 0, which is "//4A". A
  // sign-extended byte or a string cut at the zero would give something else.
  const Case base64[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
                         {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const Case& c : base64) EXPECT_EQ(Base64(c.in), c.out) << c.out;
  EXPECT_EQ(ScriptJsonString("a\"b\\c</script>\n"), "\"a\\\"b\\\\c\\u003c/script\\u003e\\u000a\"");
  EXPECT_EQ(HtmlEscape("<b>&\"x\""), "&lt;b&gt;&amp;&quot;x&quot;");
}

// Fills a tiny template and compares the whole result, so spacing, field order and each kind of
// escaping are fixed at once. The bars in the template only keep the parts apart.
TEST(WebPage, AssemblesThePageFromItsTemplate) {
  WebPlayerFiles player;
  // A closing tag inside the player's code has to come out as <\/script>, which means the same in
  // a JavaScript string but does not end the element.
  player.playerJs = "var p = '</script>';";
  // The length is needed because the literal starts with a zero byte and would otherwise count as
  // empty.
  player.playerWasm = std::string_view("\0asm", 4);
  player.pageHtml = "<title>@TITLE@</title>@SHOW@|@WASM@|<script>@PLAYER_JS@</script><script>@PAGE_JS@</script>";
  player.pageJs = "page();";
  ShowPageContent content;
  content.title = "A & B";
  content.carrierPath = "SHOW.EXE";
  content.options = kPageMono;
  content.seed = 7;
  content.drives.push_back({'D', "/drives/D"});
  // No drive is given, so the entry in the page has no "drive" field; the next file names D and
  // gets one. The two bytes 4D 5A become "TVo=".
  content.files.push_back({"SHOW.EXE", {'M', 'Z'}});
  // A file without bytes still gets its entry, with empty data.
  content.files.push_back({"A.SCR", {}, 'D'});
  std::string page = ShowPageHtml(player, content);
  EXPECT_EQ(page,
            "<title>A &amp; B</title>{\"title\": \"A \\u0026 B\", \"carrier\": \"SHOW.EXE\", \"options\": 2, "
            "\"seed\": 7, \"drives\": [{\"letter\": \"D\", \"folder\": \"/drives/D\"}], \"files\": "
            "[{\"path\": \"SHOW.EXE\", \"data\": \"TVo=\"}, {\"path\": \"A.SCR\", \"drive\": \"D\", \"data\": \"\"}]}"
            "|AGFzbQ==|<script>var p = '<\\/script>';</script><script>page();</script>");
  // The title's & is escaped in JSON too, through ScriptJsonString's \u0026.
  EXPECT_EQ(page.find("\"A & B\""), std::string::npos);

  WebPlayerFiles broken = player;
  // With any title but no place for the show or the player the page could not work, so the result
  // is empty and not half a page.
  broken.pageHtml = "<title>@TITLE@</title>";
  EXPECT_EQ(ShowPageHtml(broken, content), "") << "a template without its placeholders";
  WebPlayerFiles none;
  EXPECT_EQ(ShowPageHtml(none, content), "") << "a build without the player";
}

}  // namespace
}  // namespace textshow
