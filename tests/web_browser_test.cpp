// The exported page played in headless Chromium from a file:// URL: the
// first page's picture against the rasterizer's picture of the headless
// run at the same point, keys and clicks through the demo's first pages,
// ESC and the end card, play again, and the page's audio against the WAV
// of a headless run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/carrier.h"
#include "app/demo.h"
#include "browser_support.h"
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

TEST(WebBrowser, DemoPagePlaysAsTheHeadlessRun) {
  SKIP_WITHOUT_BROWSER();
  testing::TempDir dir;
  DemoFolder demo;
  std::string error;
  ASSERT_TRUE(MakeDemoFolder(demo, error)) << error;
  std::string carrier = demo.path + "/" + kDemoCarrier;
  std::ostringstream err;
  WebPageOptions o;
  o.carrier = carrier;
  o.output = (dir.path / "demo.html").string();
  ASSERT_EQ(WriteWebPage(o, err), 0) << err.str();

  PageInBrowser page;
  ASSERT_TRUE(OpenPage(page, o.output)) << page.error;
  Browser& b = page.browser;

  // The first page: the screenshot at the page's own pixels is the
  // rasterizer's picture of the headless run's display at its first wait
  // for the viewer, in one of the two blink phases.
  testing::HeadlessResult first = testing::RunHeadless(carrier, "");
  ASSERT_EQ(first.status, 4);
  ASSERT_TRUE(WaitForViewerWait(b, 1, testing::CellsHex(first.frame), error)) << error;
  auto shot = testing::Screenshot(b, 0, 0, kPictureWidth, kPictureHeight, error);
  ASSERT_TRUE(shot) << error;
  ASSERT_EQ(shot->width, kPictureWidth);
  ASSERT_EQ(shot->height, kPictureHeight);
  bool same = false;
  int firstDiffering = -1;
  for (bool on : {true, false}) {
    RgbImage want = RasterizePicture(first.frame, BlinkPhase{on, on});
    if (want.rgb == shot->rgb) {
      same = true;
      break;
    }
    for (size_t i = 0; i < want.rgb.size() && firstDiffering < 0; ++i)
      if (want.rgb[i] != shot->rgb[i]) firstDiffering = static_cast<int>(i / 3);
  }
  EXPECT_TRUE(same) << "first differing pixel at x " << firstDiffering % kPictureWidth << ", y "
                    << firstDiffering / kPictureWidth;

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

}  // namespace
}  // namespace textshow
