// The exported page played in headless Chromium from a file:// URL: the
// first page's picture against the rasterizer's picture of the headless
// run at the same point, keys and clicks through the demo's first pages,
// ESC and the end card, play again, and the page's audio against the WAV
// of a headless run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/cli.h"
#include "app/demo.h"
#include "audio_support.h"
#include "authoring/carrier.h"
#include "screen_fixtures.h"
#include "browser_support.h"
#include "show_runner.h"
#include "test_support.h"
#include "web_support.h"

namespace textshow {
namespace {

using testing::Browser;

// The page in a browser; skips the test where Chromium or the web player
// is missing.
struct PageInBrowser {
  Browser browser;
  bool ok = false;
  std::string error;
  ~PageInBrowser() { testing::StopBrowser(browser); }
};

bool OpenPage(PageInBrowser& p, const std::filesystem::path& page) {
  if (!testing::StartBrowser(p.browser, p.error)) return false;
  std::string url = "file://" + page.string() + "#pixels,test";
  return testing::BrowserCall(p.browser, "Page.navigate", "{\"url\": " + testing::JsonQuote(url) + "}", p.error)
      .has_value();
}

#define SKIP_WITHOUT_BROWSER()                                                    \
  do {                                                                            \
    if (!testing::HaveWebPlayer()) GTEST_SKIP() << "built without emscripten";    \
    if (testing::FindChromium().empty()) GTEST_SKIP() << "chromium is missing";   \
  } while (0)

std::string PageState(Browser& b, const std::string& field) {
  std::string error;
  auto v = testing::Evaluate(b, "JSON.stringify(textshowPage.state()." + field + ")", error);
  return v ? v->string : error;
}

// Waits until the page waits for the viewer for the n-th time with the
// cells given.
bool WaitForViewerWait(Browser& b, int n, const std::string& cellsHex, std::string& error) {
  std::string condition = "textshowPage.state().waitingForViewer && textshowPage.state().viewerWaits >= " +
                          std::to_string(n) + " && textshowPage.cellsHex() === '" + cellsHex + "'";
  return testing::WaitUntilTrue(b, condition, std::chrono::seconds(30), error);
}

// The screenshot at the page's own pixels is the rasterizer's picture of
// the frame, in one of the two blink phases.
void ExpectPictureOf(Browser& b, const Frame& frame, const std::string& where) {
  std::string error;
  auto shot = testing::Screenshot(b, 0, 0, kPictureWidth, kPictureHeight, error);
  ASSERT_TRUE(shot) << where << ": " << error;
  ASSERT_EQ(shot->width, kPictureWidth) << where;
  ASSERT_EQ(shot->height, kPictureHeight) << where;
  bool same = false;
  int firstDiffering = -1;
  for (bool on : {true, false}) {
    RgbImage want = RasterizePicture(frame, BlinkPhase{on, on});
    if (want.rgb == shot->rgb) {
      same = true;
      break;
    }
    for (size_t i = 0; i < want.rgb.size() && firstDiffering < 0; ++i)
      if (want.rgb[i] != shot->rgb[i]) firstDiffering = static_cast<int>(i / 3);
  }
  EXPECT_TRUE(same) << where << ": first differing pixel at x " << firstDiffering % kPictureWidth << ", y "
                    << firstDiffering / kPictureWidth;
}

TEST(WebBrowser, DemoPagePlaysAsTheHeadlessRun) {
  SKIP_WITHOUT_BROWSER();
  testing::TempDir dir;
  DemoFolder demo;
  std::string error;
  ASSERT_TRUE(MakeDemoFolder(demo, error)) << error;
  std::string carrier = demo.path + "/" + kDemoCarrier;
  // The page as the export command writes it.
  std::string output = (dir.path / "demo.html").string();
  std::ostringstream out, err;
  ASSERT_EQ(RunTextshow({"export", carrier, "-o", output}, out, err, false), 0) << err.str();

  PageInBrowser page;
  ASSERT_TRUE(OpenPage(page, output)) << page.error;
  Browser& b = page.browser;

  // The first page: the picture of the headless run's display at its
  // first wait for the viewer.
  testing::HeadlessResult first = testing::RunHeadless(carrier, "");
  ASSERT_EQ(first.status, 4);
  ASSERT_TRUE(WaitForViewerWait(b, 1, testing::CellsHex(first.frame), error)) << error;
  ExpectPictureOf(b, first.frame, "the first page");

  // A click and a key through the next pages (the menu, then the first
  // page of the effects), each checked against the headless run with the
  // same input.
  struct Step {
    const char* name;  // as --keys names it
    const char* key;   // as the browser names it ("" for a click)
    const char* code;
    const char* text;
    int keyCode;
  };
  const Step steps[] = {
      {"MouseRight", "", "", "", 0},
      {"1", "1", "Digit1", "1", 49},
  };
  std::string keys;
  int waits = std::stoi(PageState(b, "viewerWaits"));
  for (const Step& s : steps) {
    keys += (keys.empty() ? "" : ",") + std::string(s.name);
    testing::HeadlessResult want = testing::RunHeadless(carrier, keys);
    ASSERT_EQ(want.status, 4) << s.name;
    if (*s.key)
      ASSERT_TRUE(testing::PressKey(b, s.key, s.code, s.text, s.keyCode, error)) << s.name << ": " << error;
    else
      ASSERT_TRUE(testing::ClickAt(b, kBorderWidth + 4, kBorderHeight + 8, "right", error)) << s.name << ": " << error;
    ASSERT_TRUE(WaitForViewerWait(b, waits + 1, testing::CellsHex(want.frame), error))
        << "after " << keys << ": " << error;
    // The page draws only the cells that changed: the picture is still
    // the whole frame's.
    ExpectPictureOf(b, want.frame, "after " + keys);
    waits = std::stoi(PageState(b, "viewerWaits"));
  }

  // ESC ends the show: the end card, and the show's end as the player's
  // (status 0).
  ASSERT_TRUE(testing::PressKey(b, "Escape", "Escape", "", 27, error)) << error;
  ASSERT_TRUE(testing::WaitUntilTrue(b, "textshowPage.state().ended && document.getElementById('card').classList.contains('shown')",
                                     std::chrono::seconds(30), error))
      << error;
  EXPECT_EQ(PageState(b, "status"), "0");

  // Play again starts the show from its beginning.
  ASSERT_TRUE(testing::Evaluate(b, "document.getElementById('again').click(), true", error)) << error;
  ASSERT_TRUE(testing::WaitUntilTrue(b, "textshowPage.state().runs === 2 && !textshowPage.state().ended",
                                     std::chrono::seconds(10), error))
      << error;
  ASSERT_TRUE(WaitForViewerWait(b, waits + 1, testing::CellsHex(first.frame), error)) << error;
}

// A show whose screens lie in --drive folders, one outside the show's
// folder and one inside it: the page holds them where the player finds
// them, and shows the pages the headless run with the same mappings shows.
TEST(WebBrowser, DriveFoldersPlayAsTheHeadlessRun) {
  SKIP_WITHOUT_BROWSER();
  testing::TempDir dir;
  std::filesystem::path show = dir.path / "show";
  std::string script = "LOAD D:\\PICS\\ONE.SCR 1\r\nWAIT\r\nLOAD E:TWO.SCR 1\r\nWAIT\r\n";
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  std::filesystem::path exe = show / "SHOW.EXE";
  std::filesystem::create_directories(show / "more");
  std::filesystem::create_directories(dir.path / "art/PICS");
  testing::WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
  testing::WriteBytes(dir.path / "art/PICS/ONE.SCR", testing::ScreenFileBytes(testing::PatternPage(testing::kPageBase[0])));
  testing::WriteBytes(show / "more/TWO.SCR", testing::ScreenFileBytes(testing::PatternPage(testing::kPageBase[1])));
  std::vector<std::pair<char, std::string>> drives = {{'D', (dir.path / "art").string()},
                                                      {'E', (show / "more").string()}};
  std::string output = (dir.path / "drives.html").string();
  std::ostringstream out, err;
  ASSERT_EQ(RunTextshow({"export", exe.string(), "-o", output, "--drive", "D=" + drives[0].second, "--drive",
                         "E=" + drives[1].second},
                        out, err, false),
            0)
      << err.str();

  PageInBrowser page;
  ASSERT_TRUE(OpenPage(page, output)) << page.error;
  Browser& b = page.browser;
  std::string error;
  const char* keys[] = {"", "Space"};
  for (int n = 0; n < 2; ++n) {
    testing::HeadlessResult want = testing::RunHeadless(exe.string(), keys[n], "", drives);
    ASSERT_EQ(want.status, 4) << "page " << n + 1;
    ASSERT_EQ(testing::PatternValue(want.frame.cells[0]), testing::kPageBase[n]) << "the headless run's page " << n + 1;
    if (n > 0) {
      ASSERT_TRUE(testing::PressKey(b, " ", "Space", " ", 32, error)) << error;
    }
    EXPECT_TRUE(WaitForViewerWait(b, n + 1, testing::CellsHex(want.frame), error)) << "page " << n + 1 << ": " << error;
  }
}

// The page's audio context runs only while something is to be heard: it
// is suspended once the notes have played out, and resumed by the next
// note (a running context keeps the browser's audio thread busy).
TEST(WebBrowser, AudioIsSuspendedWhileSilent) {
  SKIP_WITHOUT_BROWSER();
  testing::TempDir dir;
  std::string script = "WAIT\r\nPLAY T180 L8 O3 C E G\r\nWAIT\r\nPLAY L8 C\r\nWAIT\r\n";
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  std::filesystem::path exe = dir.path / "TUNE.EXE";
  testing::WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
  std::string output = (dir.path / "tune.html").string();
  std::ostringstream out, err;
  ASSERT_EQ(RunTextshow({"export", exe.string(), "-o", output, "--quiet"}, out, err, false), 0) << err.str();
  PageInBrowser page;
  ASSERT_TRUE(OpenPage(page, output)) << page.error;
  Browser& b = page.browser;
  std::string error;
  auto waitFor = [&](const std::string& condition, const char* what) {
    EXPECT_TRUE(testing::WaitUntilTrue(b, condition, std::chrono::seconds(20), error)) << what << ": " << error;
  };
  waitFor("textshowPage.state().waitingForViewer", "the first WAIT");
  // The key lets the page start its audio; the notes play and then the
  // context sleeps.
  ASSERT_TRUE(testing::PressKey(b, " ", "Space", " ", 32, error)) << error;
  waitFor("textshowPage.state().viewerWaits >= 2 && textshowPage.state().blocksScheduled > 0", "the first notes");
  waitFor("textshowPage.state().audioSuspends >= 1 && textshowPage.audioState() === 'suspended'",
          "suspended after the notes");
  int scheduled = std::stoi(PageState(b, "blocksScheduled"));
  ASSERT_TRUE(testing::PressKey(b, " ", "Space", " ", 32, error)) << error;
  waitFor("textshowPage.state().blocksScheduled > " + std::to_string(scheduled) +
              " && textshowPage.audioState() === 'running'",
          "resumed for the next note");
  waitFor("textshowPage.state().viewerWaits >= 3 && textshowPage.state().audioSuspends >= 2 && "
          "textshowPage.audioState() === 'suspended'",
          "suspended again");
}

// The notes of a recording: runs of samples louder than a small threshold,
// as first and last sample, split where it stays quiet for a while.
std::vector<std::pair<size_t, size_t>> Notes(const std::vector<int16_t>& s) {
  std::vector<std::pair<size_t, size_t>> notes;
  bool in = false;
  size_t first = 0, last = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) > 200) {
      if (!in) first = i;
      in = true;
      last = i;
    } else if (in && i - last > 200) {
      notes.emplace_back(first, last);
      in = false;
    }
  }
  if (in) notes.emplace_back(first, last);
  return notes;
}

// The correlation of a's and b's sounding parts laid over each other with
// b moved by lag samples.
double Correlation(const std::vector<int16_t>& a, size_t fa, const std::vector<int16_t>& b, size_t fb, size_t n,
                   int lag) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    int64_t j = static_cast<int64_t>(fb + i) + lag;
    if (fa + i >= a.size() || j < 0 || static_cast<size_t>(j) >= b.size()) break;
    double x = a[fa + i], y = b[static_cast<size_t>(j)];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST(WebBrowser, PageAudioIsTheHeadlessRunsWav) {
  SKIP_WITHOUT_BROWSER();
  testing::TempDir dir;
  // The first note warms the player up: a browser compiles WebAssembly
  // functions at their first call, which makes the first tone start late
  // (and, since no tone starts in the past, shorter), so it is not compared.
  std::string script = "PLAY T180 L16 O2 C\r\nPLAY T180 L8 O3 C E G > C < G E C\r\nWAIT\r\n";
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  std::filesystem::path exe = dir.path / "TUNE.EXE";
  testing::WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
  std::string wav = (dir.path / "tune.wav").string();
  testing::HeadlessResult headless = testing::RunHeadless(exe.string(), "", wav);
  ASSERT_EQ(headless.status, 4);
  std::vector<int16_t> want = testing::ReadWavSamples(wav);
  std::vector<std::pair<size_t, size_t>> wantNotes = Notes(want);
  ASSERT_EQ(wantNotes.size(), 8u) << "the headless run's notes";

  std::ostringstream err;
  WebPageOptions o;
  o.carrier = exe.string();
  o.output = (dir.path / "tune.html").string();
  ASSERT_EQ(WriteWebPage(o, err), 0) << err.str();
  PageInBrowser page;
  ASSERT_TRUE(OpenPage(page, o.output)) << page.error;
  Browser& b = page.browser;
  std::string error;
  ASSERT_TRUE(WaitForViewerWait(b, 1, testing::CellsHex(headless.frame), error)) << error;
  // The samples the page took up to its wait for the viewer, through the
  // test hook.
  auto base64 = testing::Evaluate(b, "textshowPage.samplesBase64()", error);
  ASSERT_TRUE(base64) << error;
  std::string bytes = testing::DecodeBase64(base64->string);
  std::vector<int16_t> got(bytes.size() / 2);
  for (size_t i = 0; i < got.size(); ++i)
    got[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  std::vector<std::pair<size_t, size_t>> gotNotes = Notes(got);
  ASSERT_EQ(gotNotes.size(), wantNotes.size()) << "notes in the page's " << got.size() << " samples";

  // Note by note the same wave for the same time: each sounds as long, to
  // 0.3 % (a tone cannot start in the past, and the browser's clock, in
  // steps of 0.1 ms, may move on between the player's reading of the time
  // for a note and the tone's start), and laid over each other they match. Where a note
  // begins follows the page's clock, which wakes the player a few
  // milliseconds apart from the virtual clock's exact times.
  for (size_t i = 1; i < wantNotes.size(); ++i) {
    auto [wf, wl] = wantNotes[i];
    auto [gf, gl] = gotNotes[i];
    EXPECT_NEAR(static_cast<double>(gl - gf), static_cast<double>(wl - wf), 0.003 * static_cast<double>(wl - wf))
        << "note " << i + 1;
    double best = 0;
    for (int lag = -2; lag <= 2; ++lag) best = std::max(best, Correlation(want, wf, got, gf, wl - wf, lag));
    EXPECT_GT(best, 0.95) << "note " << i + 1 << ": correlation of the page's samples with the WAV's";
  }
}

}  // namespace
}  // namespace textshow
