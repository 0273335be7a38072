// The window frontend's plain parts, without a display: the picture's
// scaling and place, the mouse position through the scaling, and the keys
// mapped to PC codes.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "frontends/window.h"

namespace textshow {
namespace {

TEST(WindowLayout, IntegerScales) {
  struct Case {
    int width, height;
    int scaleX, scaleY;
  };
  const Case cases[] = {
      {1024, 768, 1, 1},    // only 1 x 1 fits
      {300, 200, 1, 1},     // smaller than the picture: still 1 x 1
      {1584, 880, 2, 2},    // 2 x 2 beats 1 x 2, which is further from 4:3
      {1728, 972, 2, 2},    // 90 % of 1920 x 1080
      {1843, 1382, 2, 3},   // 2 x 3 holds the larger 4:3 picture
      {2376, 1760, 3, 4},   // 3 x 4: 1.35 : 1 against 4:3
      {3456, 1944, 3, 4},   // 4 x 4 is larger but holds no larger 4:3 picture
      {1583, 1320, 1, 1},   // 1 x 2 and 1 x 3 would stretch the text too far
  };
  for (const Case& c : cases) {
    int sx = 0, sy = 0;
    IntegerScales(c.width, c.height, sx, sy);
    EXPECT_EQ(sx, c.scaleX) << c.width << " x " << c.height;
    EXPECT_EQ(sy, c.scaleY) << c.width << " x " << c.height;
  }
}

TEST(WindowLayout, PicturePlace) {
  struct Case {
    int width, height;
    bool integer;
    PictureLayout want;
  };
  const Case cases[] = {
      {1600, 900, false, {200, 0, 1200, 900, 0, 0}},   // pillars left and right
      {800, 1000, false, {0, 200, 800, 600, 0, 0}},    // bars above and below
      {1024, 768, false, {0, 0, 1024, 768, 0, 0}},
      {1700, 1000, true, {58, 60, 1584, 880, 2, 2}},
      {792, 440, true, {0, 0, 792, 440, 1, 1}},
      {600, 300, true, {-96, -70, 792, 440, 1, 1}},  // too small: centred and cut
  };
  for (const Case& c : cases) {
    PictureLayout l = LayoutPicture(c.width, c.height, c.integer);
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.integer ? " integer" : ""));
    EXPECT_EQ(l.x, c.want.x);
    EXPECT_EQ(l.y, c.want.y);
    EXPECT_EQ(l.width, c.want.width);
    EXPECT_EQ(l.height, c.want.height);
    EXPECT_EQ(l.scaleX, c.want.scaleX);
    EXPECT_EQ(l.scaleY, c.want.scaleY);
  }
}

TEST(WindowLayout, InitialWindowSize) {
  int w = 0, h = 0;
  InitialWindowSize(1024, 768, true, w, h);
  EXPECT_EQ(w, 792);
  EXPECT_EQ(h, 440);
  InitialWindowSize(2048, 1536, true, w, h);
  EXPECT_EQ(w, 1584);
  EXPECT_EQ(h, 1320);
  InitialWindowSize(1920, 1080, false, w, h);
  EXPECT_EQ(w, 1152);
  EXPECT_EQ(h, 864);
  InitialWindowSize(3840, 2160, false, w, h);
  EXPECT_EQ(w, 1440);
  EXPECT_EQ(h, 1080);
}

TEST(WindowLayout, MouseThroughTheScaling) {
  struct Case {
    PictureLayout layout;
    int px, py;
    int x, y;
  };
  const PictureLayout one{0, 0, 792, 440, 1, 1};
  const PictureLayout twoByThree{10, 5, 1584, 1320, 2, 3};
  const PictureLayout smooth{100, 0, 1200, 900, 0, 0};
  const Case cases[] = {
      {one, 36, 20, 0, 0},                       // the page's first pixel
      {one, 36 + 9 * 5 + 8, 20 + 16 * 3 + 15, 40, 24},  // the last pixel of cell (col 6, row 4)
      {one, 36 + 9 * 6, 20 + 16 * 4, 48, 32},    // the next cell
      {one, 0, 0, 0, 0},                         // the margin: nearest cell
      {one, 791, 439, 632, 192},
      {one, -40, 5000, 0, 192},
      {twoByThree, 10 + 2 * (36 + 9 * 10), 5 + 3 * (20 + 16 * 7), 80, 56},
      {twoByThree, 10 + 2 * (36 + 9 * 10) - 1, 5 + 3 * (20 + 16 * 7) - 1, 72, 48},
      {smooth, 100 + 600, 450, 320, 96},         // the middle of the picture
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    OutputPixelToMouse(c.layout, c.px, c.py, x, y);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
  }
}

TEST(WindowKeys, KeysWithoutText) {
  struct Case {
    SDL_Keycode key;
    uint16_t mod;
    uint8_t ascii, scan;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, 0, 27, 1},        {SDLK_RETURN, 0, 13, 0x1C},   {SDLK_KP_ENTER, 0, 13, 0x1C},
      {SDLK_BACKSPACE, 0, 8, 0x0E},   {SDLK_TAB, 0, 9, 0x0F},       {SDLK_TAB, KMOD_LSHIFT, 0, 0x0F},
      {SDLK_HOME, 0, 0, 71},          {SDLK_UP, 0, 0, 72},          {SDLK_PAGEUP, 0, 0, 73},
      {SDLK_LEFT, 0, 0, 75},          {SDLK_RIGHT, 0, 0, 77},       {SDLK_END, 0, 0, 79},
      {SDLK_DOWN, 0, 0, 80},          {SDLK_PAGEDOWN, 0, 0, 81},    {SDLK_INSERT, 0, 0, 82},
      {SDLK_DELETE, 0, 0, 83},        {SDLK_F1, 0, 0, 59},          {SDLK_F5, 0, 0, 63},
      {SDLK_F10, 0, 0, 68},           {SDLK_KP_8, 0, 0, 72},        {SDLK_KP_3, 0, 0, 81},
      {SDLK_KP_PERIOD, 0, 0, 83},     {SDLK_c, KMOD_LCTRL, 3, 0x2E}, {SDLK_a, KMOD_RCTRL, 1, 0x1E},
      {SDLK_z, KMOD_LCTRL, 26, 0x2C}, {SDLK_RIGHT, KMOD_NUM, 0, 77},
  };
  for (const Case& c : cases) {
    auto e = PcKeyForSdlKey(c.key, c.mod);
    ASSERT_TRUE(e.has_value()) << "key " << c.key;
    EXPECT_EQ(e->kind, InputKind::Key);
    EXPECT_EQ(e->ascii, c.ascii) << "key " << c.key;
    EXPECT_EQ(e->scan, c.scan) << "key " << c.key;
  }
  // Keys that give text, or that the PC keyboard has no code for here.
  for (auto [key, mod] : {std::pair<SDL_Keycode, uint16_t>{SDLK_a, 0}, {SDLK_SPACE, 0}, {SDLK_KP_8, KMOD_NUM},
                          {SDLK_F11, 0}, {SDLK_LSHIFT, 0}, {SDLK_a, KMOD_LCTRL | KMOD_LALT}}) {
    EXPECT_FALSE(PcKeyForSdlKey(key, mod).has_value()) << "key " << key << " mod " << mod;
  }
}

TEST(WindowKeys, TextThroughTheCodePage) {
  struct Case {
    char32_t cp;
    int ascii;  // -1: no key
    uint8_t scan;
  };
  const Case cases[] = {
      {U'a', 'a', 0},   {U'Z', 'Z', 0},     {U'~', '~', 0},     {U' ', 32, 0x39},
      {U'\u00E9', 0x82, 0}, {U'\u00C7', 0x80, 0}, {U'\u2591', 0xB0, 0}, {U'\u00A0', 0xFF, 0},
      {U'\u03B1', 0xE0, 0}, {U'\u20AC', -1, 0}, {U'\u263A', -1, 0}, {U'\x7F', -1, 0},
      {U'\x01', -1, 0},
  };
  for (const Case& c : cases) {
    auto e = PcKeyForText(c.cp);
    if (c.ascii < 0) {
      EXPECT_FALSE(e.has_value()) << std::hex << static_cast<uint32_t>(c.cp);
      continue;
    }
    ASSERT_TRUE(e.has_value()) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_EQ(e->ascii, c.ascii) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_EQ(e->scan, c.scan) << std::hex << static_cast<uint32_t>(c.cp);
  }
}

}  // namespace
}  // namespace textshow
