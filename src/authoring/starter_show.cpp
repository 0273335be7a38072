// The starter show's sources, drawn here.
#include "authoring/starter_show.h"

#include <string>

#include "authoring/screen_art.h"
#include "authoring/screen_text.h"

namespace textshow {

namespace {

// Puts a CR before each LF and copies every other character as it stands, so "WAIT\n" grows from 5
// bytes to 6. The text passed in must use bare LF: a line already ended by CR LF would come out
// with two CRs.
NamedFile Text(const std::string& name, const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return NamedFile{name, std::vector<uint8_t>(crlf.begin(), crlf.end())};
}

// The bounds go in before the cells because Rows() and Columns() are computed from them: 4,28,8,53
// gives 5 rows of 26, so 130 cells.
ScreenArt Filled(int top, int left, int bottom, int right, uint8_t attribute) {
  ScreenArt art;
  art.top = top;
  art.left = left;
  art.bottom = bottom;
  art.right = right;
  art.cells.assign(static_cast<size_t>(art.Rows() * art.Columns()), ArtCell{' ', attribute});
  return art;
}

// Row and column are screen positions counted from 1, even when the art is a smaller rectangle. In
// the logo, whose corner is 4,28, row 6, column 33 is cell (6 - 4) * 26 + 5 = 57. The position
// must lie inside the rectangle, as nothing here checks it.
ArtCell& At(ScreenArt& art, int row, int column) {
  return art.cells[static_cast<size_t>((row - art.top) * art.Columns() + (column - art.left))];
}

// Each byte fills one cell, character and attribute both, replacing what was there. There is no
// wrapping: text longer than its row would run on into the next one.
void Put(ScreenArt& art, int row, int column, const std::string& text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) At(art, row, column + static_cast<int>(i)) = ArtCell{static_cast<uint8_t>(text[i]), attribute};
}

// A double-line frame (code page 437 box characters).
void Frame(ScreenArt& art, int top, int left, int bottom, int right, uint8_t attribute) {
  // The sides stop one cell short of each corner, which is filled in afterwards.
  for (int c = left + 1; c < right; ++c) {
    At(art, top, c) = ArtCell{0xCD, attribute};
    At(art, bottom, c) = ArtCell{0xCD, attribute};
  }
  for (int r = top + 1; r < bottom; ++r) {
    At(art, r, left) = ArtCell{0xBA, attribute};
    At(art, r, right) = ArtCell{0xBA, attribute};
  }
  At(art, top, left) = ArtCell{0xC9, attribute};
  At(art, top, right) = ArtCell{0xBB, attribute};
  At(art, bottom, left) = ArtCell{0xC8, attribute};
  At(art, bottom, right) = ArtCell{0xBC, attribute};
}

std::string Form(const ScreenArt& art, const std::string& comment) {
  int nul = 0;
  // The result is dereferenced unchecked, which holds while a drawing keeps to 92 attributes or
  // fewer; the title uses four. The comment goes in front because comment lines are allowed only
  // before @text, and it must end with a newline to stay apart from the first line of the form.
  return comment + *WriteScreenText(art, nul);
}

NamedFile TitleScreen() {
  ScreenArt art = Filled(1, 1, 25, 80, 0x1F);
  Frame(art, 2, 4, 24, 77, 0x1E);
  Put(art, 8, 30, "M Y   F I R S T   S H O W", 0x1E);
  Put(art, 10, 25, "made with textshow new: change it!", 0x1B);
  for (int c = 20; c <= 61; ++c) At(art, 12, c) = ArtCell{0xC4, 0x17};
  return Text("screens/title.txt",
              Form(art, "' The title screen: LOAD TITLE.SCR shows it. Edit it here, then:\n"
                        "'   textshow screen convert screens/title.txt TITLE.SCR\n"));
}

NamedFile PageScreen() {
  ScreenArt art = Filled(1, 1, 25, 80, 0x17);
  // The bar is painted before its labels, since painting it later would blank them. The right
  // label is 20 characters from column 60, so it ends at 79.
  for (int c = 1; c <= 80; ++c) At(art, 1, c) = ArtCell{' ', 0x30};
  Put(art, 1, 3, "A page", 0x30);
  Put(art, 1, 60, "PgDn: on  PgUp: back", 0x30);
  // The shading covers rows 3 to 9, around the logo's rectangle (rows 4 to 8) and above the
  // script's text at row 12.
  for (int r = 3; r <= 9; ++r)
    for (int c = 3; c <= 78; ++c) At(art, r, c) = ArtCell{0xB0, 0x13};
  return Text("screens/page.txt",
              Form(art, "' A page with a bar at the top: LOAD PAGE.SCR shows it.\n"
                        "'   textshow screen convert screens/page.txt PAGE.SCR\n"));
}

NamedFile LogoEntry() {
  // These bounds are less than the whole screen, so the written form carries an @rect line that
  // keeps the entry's position.
  ScreenArt art = Filled(4, 28, 8, 53, 0x4E);
  Frame(art, 4, 28, 8, 53, 0x4F);
  Put(art, 6, 33, "a library entry", 0x4E);
  return Text("show.lbr/logo.txt",
              Form(art, "' Entry LOGO of the library SHOW.LBR (its rectangle is @rect): SHOW LOGO 25.\n"
                        "'   textshow lib build LOGO=show.lbr/logo.txt -o SHOW.LBR\n"));
}

// The file names used here have to agree with the sources below and with the names that the
// README's commands build.
constexpr const char* kScript =
    "' My first show, made by textshow new. Every line is one command; lines that\n"
    "' begin with an apostrophe, like this one, are comments. After a change:\n"
    "'   textshow lint SHOW.TXT                  checks it\n"
    "'   textshow pack SHOW.TXT -o SHOW.EXE      packs it\n"
    "'   textshow SHOW.EXE                       plays it\n"
    "'\n"
    "' A line that begins with a colon starts a page: while WAIT waits, the\n"
    "' arrows, PgUp and PgDn and the mouse page through them.\n"
    ":TITLE\n"
    "' LOAD shows a screen file with one of the 37 transition effects (7: a wipe).\n"
    "LOAD TITLE.SCR 7\n"
    "COLOR 14,1\n"
    "AT 16,22\n"
    "STYPE \"Press a key, or page with the arrows.\"\n"
    "' PLAY plays notes on the PC speaker.\n"
    "PLAY T180 L16 O3 CEG>C\n"
    "WAIT\n"
    ":PAGE\n"
    "LOAD PAGE.SCR 15\n"
    "' OPEN reads a screen library; SHOW brings one of its entries on.\n"
    "OPEN SHOW\n"
    "SHOW LOGO 25\n"
    "COLOR 15,1\n"
    "AT 12,6\n"
    "TYPE \"TYPE types text with key clicks; PRINT writes it all at once.\"\n"
    "SHADOW ON\n"
    "COLOR 14,1\n"
    "BOX 15,10,19,70,2,30\n"
    "AT 17,14\n"
    "PRINT \"BOX draws a window, and SHADOW ON gives it a shadow.\"\n"
    "' XPLAY plays a music file, here once.\n"
    "XPLAY TUNE.MUS,1\n"
    "WAIT\n"
    ":END\n"
    "CLR 9\n"
    "STOP\n";

constexpr const char* kTune =
    "' A tune for XPLAY: one PLAY string a line.\n"
    "T140 L8 O3 E D C D E E E4\n"
    "D D D4 E G G4\n";

// The paths repeat the names given in TitleScreen, PageScreen and LogoEntry, so a rename has to be
// made in both places.
constexpr const char* kReadme =
    "A starter show made by textshow new.\n"
    "\n"
    "SHOW.TXT is the script, SHOW.EXE the show (the script packed behind a small\n"
    "DOS program). The screens are written in a text form in screens/ and show.lbr/\n"
    "(see screen-text.md in textshow's reference pages: docs/ in its sources,\n"
    "share/doc/textshow/reference/ under the folder it is installed in, /usr for\n"
    "the Debian package), and made into the files the show reads:\n"
    "\n"
    "  textshow screen convert screens/title.txt TITLE.SCR\n"
    "  textshow screen convert screens/page.txt PAGE.SCR\n"
    "  textshow lib build LOGO=show.lbr/logo.txt -o SHOW.LBR\n"
    "  textshow pack SHOW.TXT -o SHOW.EXE\n"
    "  textshow lint SHOW.EXE\n"
    "  textshow SHOW.EXE\n";

}  // namespace

// Only sources are returned: the SCR screens, SHOW.LBR and SHOW.EXE come from the README's
// commands.
std::vector<NamedFile> StarterShowSources() {
  return {Text("SHOW.TXT", kScript), TitleScreen(), PageScreen(), LogoEntry(), Text("TUNE.MUS", kTune),
          Text("README", kReadme)};
}

}  // namespace textshow
