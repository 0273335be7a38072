// Writes the seed corpora of the fuzz targets, one folder per target under
// the folder given: made from the demo's files and script and from inputs
// built here by the same writers the tests' fixtures use, so that no seed
// is a hand-edited binary.
//
//   textshow_fuzz_seeds OUT SOURCE_DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/demo.h"
#include "authoring/adpcm4.h"
#include "authoring/ansi_art.h"
#include "authoring/carrier.h"
#include "authoring/library_writer.h"
#include "frontends/export/png.h"
#include "authoring/sauce.h"
#include "authoring/screen_file.h"
#include "authoring/screen_picture.h"
#include "authoring/voc_writer.h"
#include "fuzz_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes DemoFileBytes(const std::string& name) {
  for (const textshow::DemoFile& f : textshow::DemoFiles())
    if (name == f.name) return Bytes(f.bytes, f.bytes + f.size);
  std::fprintf(stderr, "textshow_fuzz_seeds: the demo has no %s\n", name.c_str());
  std::exit(1);
}

std::vector<std::string> DemoNamesEnding(const std::string& ending) {
  std::vector<std::string> names;
  for (const textshow::DemoFile& f : textshow::DemoFiles()) {
    std::string n = f.name;
    if (n.size() >= ending.size() && n.compare(n.size() - ending.size(), ending.size(), ending) == 0)
      names.push_back(n);
  }
  return names;
}

// The lines of a DOS text, without their CR LF.
std::vector<std::string> Lines(const Bytes& text) {
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t b : text) {
    if (b == '\n') continue;
    if (b == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct SeedWriter {
  fs::path dir;
  int count = 0;
  void Write(const Bytes& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "seed-%04d", count++);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

SeedWriter Folder(const fs::path& out, const std::string& target) {
  SeedWriter w{out / target};
  fs::remove_all(w.dir);
  fs::create_directories(w.dir);
  return w;
}

Bytes Join(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

using textshow::fuzz::Pattern;
using textshow::fuzz::VocWithBlocks;

// An input of the whole-show target: the script's lines, the --keys list,
// the choices byte (bit 0 the folder on disk with --safe, 1 --mono, 2
// --no-mouse, 3 --no-sound-card, 4 --trace) and the --start label.
Bytes ShowInput(const std::vector<std::string>& lines, const std::string& keys, uint8_t choices = 0,
                const std::string& start = "") {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  s += '\0';
  s += keys;
  s += '\0';
  s += static_cast<char>(choices);
  s += start;
  return Of(s);
}

// An input of the export targets: the format, the picture, pace and
// format bytes, whether to abandon the file, then the steps (see
// fuzz/export_input.h).
struct ExportSeed {
  Bytes bytes;
  ExportSeed(uint8_t format, uint8_t look, uint8_t pace, uint8_t own) : bytes{format, look, pace, own, 0} {}
  void Word(int w) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  void Text(int row, int column, const std::string& text, uint8_t attribute) {
    bytes.push_back(0);
    bytes.push_back(static_cast<uint8_t>(text.size() - 1));
    for (size_t i = 0; i < text.size(); ++i) {
      Word((row - 1) * 80 + column - 1 + static_cast<int>(i));
      Word(static_cast<uint8_t>(text[i]) | attribute << 8);
    }
  }
  void Box(int x, int y, int w, int h, uint16_t cell) {
    bytes.insert(bytes.end(), {1, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(w - 1),
                               static_cast<uint8_t>(h - 1)});
    Word(cell);
  }
  void Around(uint8_t bits, int row, int column, uint8_t border, int mouseX, int mouseY) {
    bytes.insert(bytes.end(), {2, bits, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1), border});
    Word(mouseX);
    Word(mouseY);
  }
  void Time(int ms) {
    bytes.push_back(3);
    Word(ms);
    bytes.push_back(0);
  }
  void Page(uint8_t kind, const std::string& label) {
    bytes.insert(bytes.end(), {4, kind, static_cast<uint8_t>(label.size())});
    bytes.insert(bytes.end(), label.begin(), label.end());
  }
  void Sound(int count, uint8_t period, int level) {
    bytes.push_back(5);
    Word(count);
    bytes.push_back(period);
    Word(level);
  }
};

// A short show of two pages as export steps: a coloured box with text,
// blinking text, the cursor and pointer, a monochrome page, sound.
Bytes ExportShow(uint8_t format, uint8_t look, uint8_t pace, uint8_t own) {
  ExportSeed s(format, look, pace, own);
  s.Box(0, 0, 80, 25, 0x1700 | ' ');
  s.Text(3, 10, "Hello from the fuzzer", 0x1E);
  s.Sound(4800, 40, 8000);
  s.Time(500);
  s.Page(0, ":P1");
  s.Text(10, 20, "blinking", 0x8C);
  s.Around(3, 12, 40, 4, 320, 96);
  s.Time(1000);
  s.Sound(2400, 90, -12000);
  s.Page(1, ":P2");
  s.Box(10, 5, 30, 8, 0x4F00 | 0xB1);
  s.Around(4, 25, 80, 0, 0, 0);
  s.Time(300);
  s.Page(0, ":P2");
  s.Time(250);
  return s.bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: textshow_fuzz_seeds OUT SOURCE_DIR\n");
    return 2;
  }
  fs::path out = argv[1];
  fs::path source = argv[2];
  Bytes demoScript = DemoFileBytes("DEMO.TXT");
  std::vector<std::string> scriptLines = Lines(demoScript);

  // The whole show: the demo's script with its walk, each of its pages
  // alone, and the example show.
  SeedWriter show = Folder(out, "show");
  show.Write(Join(Join(demoScript, Bytes{0}), Of(textshow::kDemoWalk)));
  std::string page;
  for (const std::string& line : scriptLines) {
    if (!line.empty() && line[0] == ':' && !page.empty()) {
      show.Write(Join(Of(page), Of(std::string(1, '\0') + "Enter,Right,1,Enter,Left,Home,Esc")));
      page.clear();
    }
    page += line + "\r\n";
  }
  show.Write(Of(page));
  for (const auto& e : fs::directory_iterator(source / "examples" / "hello")) {
    std::ifstream in(e.path(), std::ios::binary);
    show.Write(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  // The mouse: pages turned by its buttons, with the driver and without.
  std::vector<std::string> mousePages = {"MOUSE ON", "AT 2,2", ":P1", "PRINT \"one\"", "WAIT", ":P2", "PRINT \"two\"",
                                         "WAIT", ":P3", "MOUSE OFF", "WAIT", "MOUSE ON", "PAUSE 2", "WAIT"};
  std::string clicks = "MouseRight,MouseRight,MouseLeft,MouseMiddle,@300:MouseLeft,MouseRight,Esc";
  show.Write(ShowInput(mousePages, clicks));
  show.Write(ShowInput(mousePages, clicks, 4));
  // Every key name at the waits, and keys given a time that arrive while
  // the show delays, sleeps, pauses or types.
  show.Write(ShowInput({":A", "WAIT", ":B", "PAUSE 1", "WAIT", ":C", "INPUT", "IF 1 GOTO :A", "IF x GOTO :B", "GOTO :A"},
                       "Space,Tab,Backspace,Comma,Up,Down,Left,Right,PgUp,PgDn,Home,End,Ins,Del,F1,F2,F3,F4,F5,F6,F7,"
                       "F8,F9,F10,x,1,Enter,Esc"));
  show.Write(ShowInput({"AT 2,2", "DELAY 300", "PRINT \"after\"", "SLEEP 1", "PAUSE 1", "TYPE \"typing on\"", "WAIT"},
                       "@20:a,@40:Right,@120:Esc"));
  show.Write(ShowInput({"AT 2,2", "DOLOOP", "PRINT \"round\"", "DELAY 50", "LOOP 20", "STOP"}, "@100:Esc"));
  // DOS files, in memory and on disk (with --safe): case, the 8.3 cut, the
  // drive and the root, wildcards, a subfolder, names leading out of the
  // folder, files of the wrong kind, missing files and bad names.
  std::vector<std::vector<std::string>> fileScripts = {
      {"LOAD lower.scr 1", "LOAD LOWER.SCR 1", "LOAD SHORT.SCR 1", "LOAD LONGNAMES.SCREEN 1", "LOAD C:DESK.SCR 1",
       "LOAD \\DESK.SCR 1", "LOAD .\\DESK.SCR 1", "LOAD c:\\desk.scr 1", "LOAD SUB\\SCREEN.SCR 1", "STOP"},
      {"OPEN TWO", "SHOW FULL 1", "SHOW BOX 3", "SHOW NONE 1", "OPEN two.lbr", "SHOW box 1", "STOP"},
      {"SBPLAY PACKS.VOC", "SBPLAY NOTES.TXT", "SBPLAY NOPE.VOC", "XPLAY NOTES.MUS,1", "STOP"},
      {"LOAD NOTES.TXT 1", "STOP"},
      {"LOAD MISSING.SCR 1"},
      {"LOAD ..\\DESK.SCR 1"},
      {"LOAD DESK?.SCR 1"},
      {"LOAD D*.SCR 1"},
      {"LOAD A|B.SCR 1"},
      {"OPEN NOTES.TXT"},
      {"OPEN NOPE"},
      {"XPLAY NOPE.MUS,1"},
      {"XPLAY SUB\\..\\TUNE.MUS,1"},
  };
  for (const auto& script : fileScripts)
    for (uint8_t disk : {0, 1}) show.Write(ShowInput(script, "Esc", disk));
  // The adapter, the driver and the card left out: a monochrome screen,
  // no mouse, no Sound Blaster.
  std::vector<std::string> machine = {"LOAD DESK.SCR 1", "COLOR 14,1", "BOX 3,3,10,40,2,31", "PAINT 4,4,6,20", "AT 12,2",
                                      "PRINT \"\abell\"", "MOUSE ON", "WAIT", ":NEXT", "SBPLAY CHIME.VOC"};
  for (uint8_t choices : {2, 4, 8, 14}) show.Write(ShowInput(machine, "MouseRight,Esc", choices));
  // Sound: every speaker effect, music in the foreground and behind, and
  // the card's packings.
  for (const std::vector<std::string>& sound :
       std::vector<std::vector<std::string>>{{"SBPLAY PACKS.VOC", "SBPLAY BELLS.VOC"},
                                             {"SOUND -4", "SOUND 1", "SOUND 5"},
                                             {"PLAY MBT200L16CDEFGAB", "PLAY MFO3C8D8", "PLAY MLP8N40MSN0"},
                                             {"XPLAY NOTES.MUS,2"},
                                             {"AT 2,2", "STYPE \"clicks\"", "BPRNT \"MUCH TOO LONG A BANNER\""}})
    show.Write(ShowInput(sound, ""));
  // The trace of lines with quotes, backslashes, control characters and
  // the upper half of the code page, of a DOLOOP replayed and of a jump.
  show.Write(ShowInput({"' \"quoted\" \\ back\tslash \x01\x1f\x7f", "' \xb0\xc9\xcd\xbb \xe0\xe1 \xff", "DOLOOP",
                        "' round", "LOOP 3", "GOTO :END", "' skipped", ":END"},
                       "", 16));
  // --start: the demo played from a later page (the run to it unseen), and
  // from a label it does not have.
  for (const char* label : {":SPEAKER2", ":BLASTER", ":LIBRARY", ":FLOW", ":DRAWING2", ":NOPE"})
    show.Write(Join(Join(demoScript, Bytes{0}), Join(Of("Right,Right,Esc"), Join(Bytes{0, 0}, Of(label)))));

  // Each file kind through its command: 0 LOAD, 1 OPEN and SHOW, 2 SBPLAY,
  // 3 XPLAY.
  SeedWriter kinds = Folder(out, "file_kinds");
  for (const std::string& n : DemoNamesEnding(".SCR")) kinds.Write(Join(Bytes{0}, DemoFileBytes(n)));
  for (const std::string& n : DemoNamesEnding(".LBR")) kinds.Write(Join(Bytes{1}, DemoFileBytes(n)));
  for (const std::string& n : DemoNamesEnding(".VOC")) kinds.Write(Join(Bytes{2}, DemoFileBytes(n)));
  for (const std::string& n : DemoNamesEnding(".MUS")) kinds.Write(Join(Bytes{3}, DemoFileBytes(n)));

  // Screen files: the demo's, and generated ones whose header says less or
  // more than they hold, each on every road (the first byte: 0 LOAD, 1 LOAD
  // on a monochrome display, 2 the screen tool's screen file, 3 its BIN
  // screen); and BIN screens: whole, with a SAUCE record, a few rows, and
  // a size that is no whole row.
  SeedWriter screens = Folder(out, "screen_file");
  std::vector<Bytes> screenFiles;
  for (const std::string& n : DemoNamesEnding(".SCR")) screenFiles.push_back(DemoFileBytes(n));
  Bytes full = textshow::ScreenFileBytes(Pattern(1, 1, 25, 80));
  screenFiles.push_back(full);
  screenFiles.push_back(Bytes(full.begin(), full.begin() + 100));
  Bytes small = full;
  small[5] = 10;
  small[6] = 0;
  screenFiles.push_back(small);
  for (uint8_t road = 0; road < 4; ++road)
    for (const Bytes& f : screenFiles) screens.Write(Join(Bytes{road}, f));
  Bytes bin(full.begin() + 7, full.begin() + 4007);
  textshow::Sauce binSauce;
  binSauce.title = "BIN";
  screens.Write(Join(Bytes{3}, bin));
  screens.Write(Join(Bytes{3}, Join(bin, textshow::SauceBytes(binSauce))));
  screens.Write(Join(Bytes{3}, Bytes(bin.begin(), bin.begin() + 1600)));
  screens.Write(Join(Bytes{3}, Bytes(bin.begin(), bin.begin() + 1000)));

  // Libraries: the demo's, one of a whole screen and a rectangle, and one
  // cut short.
  SeedWriter libraries = Folder(out, "library");
  for (const std::string& n : DemoNamesEnding(".LBR")) libraries.Write(DemoFileBytes(n));
  Bytes lib = textshow::LibraryFileBytes({{"FULL", Pattern(1, 1, 25, 80)}, {"BOX", Pattern(5, 10, 9, 30)}});
  libraries.Write(lib);
  libraries.Write(Bytes(lib.begin(), lib.begin() + static_cast<std::ptrdiff_t>(lib.size() / 2)));

  // VOC files: the demo's, 8-bit and 4-bit ADPCM written here, and every
  // block type with the 2.6-bit and 2-bit packings.
  SeedWriter vocs = Folder(out, "voc");
  for (const std::string& n : DemoNamesEnding(".VOC")) vocs.Write(DemoFileBytes(n));
  Bytes samples;
  for (int i = 0; i < 400; ++i) samples.push_back(static_cast<uint8_t>(128 + ((i * 37) % 120) - 60));
  uint8_t tc = textshow::VocTimeConstant(8000);
  vocs.Write(textshow::VocFileBytes(tc, textshow::VocPacking::Pcm8, samples));
  vocs.Write(textshow::VocFileBytes(tc, textshow::VocPacking::Adpcm4, textshow::EncodeAdpcm4(samples)));
  Bytes adpcm(samples.begin(), samples.begin() + 64);
  vocs.Write(VocWithBlocks({{1, Join(Bytes{tc, 2}, adpcm)}, {2, adpcm}, {3, Bytes{0x40, 0x01, tc}},
                            {4, Bytes{1, 0}}, {1, Join(Bytes{tc, 3}, adpcm)}, {5, Of("text")},
                            {6, Bytes{2, 0}}, {7, Bytes{}}, {8, Bytes{0, 0, 0, 0}}, {2, adpcm}}));

  // Music strings: the demo's PLAY lines, the lines of its music file, and
  // strings with every command.
  SeedWriter music = Folder(out, "music");
  for (const std::string& line : scriptLines)
    if (line.rfind("PLAY ", 0) == 0) music.Write(Of(line.substr(5)));
  for (const std::string& line : Lines(DemoFileBytes("TUNE.MUS"))) music.Write(Of(line));
  music.Write(Of("MBMLT255L64O6CDEFGAB>C<C#D+E-N84N0P64..MSMNMF"));
  music.Write(Of("t32l1o0c.....;p1;N1"));

  // Numbers and line cuts: the arguments of the demo's command lines, and
  // numbers of every form.
  SeedWriter numbers = Folder(out, "numbers");
  for (const std::string& line : scriptLines) {
    size_t blank = line.find(' ');
    if (blank != std::string::npos && line[0] != '\'') numbers.Write(Of(line.substr(blank + 1)));
  }
  for (const char* n : {"-1.5E+3", "&HFFFF", "&O777", "&17", "32767.5", "1D308", " 1 2 . 5 ", ".5e-2", "&H"})
    numbers.Write(Of(n));

  // Carriers: the demo's, the example packed, and headers that put the
  // script before, at and past the end.
  SeedWriter carriers = Folder(out, "carrier");
  carriers.Write(DemoFileBytes("DEMO.EXE"));
  carriers.Write(textshow::PackCarrier(Of(":A\r\nGOTO :A\r\n:B\r\n\x1a")));
  Bytes image = textshow::MinimalMzImage();
  carriers.Write(image);
  Bytes early = textshow::PackCarrier(Of("CLS\r\n"));
  early[4] = 0;
  early[5] = 0;
  carriers.Write(early);

  // Screen sources: the demo's.
  SeedWriter texts = Folder(out, "screen_text");
  for (const auto& e : fs::directory_iterator(source / "demo" / "screens")) {
    std::ifstream in(e.path(), std::ios::binary);
    texts.Write(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  // Encoded video for the export's repeat pictures: H.264 NAL units
  // (parameter sets, an IDR and a P slice behind start codes) and VP9
  // frame headers, made of their leading fields.
  SeedWriter video = Folder(out, "export_repeat");
  Bytes annexB;
  for (uint8_t type : {0x67, 0x68, 0x65, 0x41}) {
    Bytes nal = {0, 0, 0, 1, type, 0x42, 0xC0, 0x1E, 0x8C, 0x8D, 0x40, 0x50, 0x17, 0xFC, 0xB8, 0x08, 0x80};
    annexB.insert(annexB.end(), nal.begin(), nal.end());
  }
  video.Write(Join(Bytes{0}, annexB));
  video.Write(Join(Bytes{1}, Bytes{0x82, 0x49, 0x83, 0x42, 0x00, 0x13, 0xF0, 0x0C, 0xF6, 0xFF, 0xFF, 0x86, 0x00, 0x40,
                                0x92, 0xFF, 0xFF, 0x88}));
  // ANSI art: screens written as ANSI art with their SAUCE record, and the
  // demo's screens as art.
  SeedWriter ansi = Folder(out, "ansi");
  int replaced = 0;
  textshow::Sauce sauce;
  sauce.title = "FUZZ";
  ansi.Write(textshow::WriteAnsiArt(Pattern(1, 1, 25, 80), sauce, replaced));
  Bytes plain = textshow::WriteAnsiArt(Pattern(1, 1, 25, 80), sauce, replaced);
  Bytes record = textshow::SauceBytes(sauce);
  ansi.Write(Bytes(plain.begin(), plain.end() - static_cast<std::ptrdiff_t>(std::min(plain.size(), record.size()))));
  ansi.Write(Of("\x1b[2J\x1b[1;33;44mHello\x1b[5;10HWorld\x1b[s\x1b[3C!\x1b[u\x1b[K\r\n\t.\x1a"));

  // Pictures of screens: a whole screen drawn by our rasterizer, and small
  // pictures of other sizes.
  SeedWriter pngs = Folder(out, "png");
  pngs.Write(textshow::WritePng(textshow::ScreenPicture(Pattern(1, 1, 25, 80))));
  textshow::RgbImage tiny;
  tiny.width = 4;
  tiny.height = 3;
  tiny.rgb.assign(4 * 3 * 3, 0xAA);
  pngs.Write(textshow::WritePng(tiny));

  // Scripts for the linter: the demo's script and each of its pages.
  SeedWriter lint = Folder(out, "lint");
  lint.Write(demoScript);
  page.clear();
  for (const std::string& line : scriptLines) {
    if (!line.empty() && line[0] == ':' && !page.empty()) {
      lint.Write(Of(page));
      page.clear();
    }
    page += line + "\r\n";
  }
  lint.Write(Of(page));

  // The library tools' readers: libraries to list (first byte even) and
  // lib build's entry arguments (odd).
  SeedWriter entries = Folder(out, "library_entries");
  for (const std::string& n : DemoNamesEnding(".LBR")) entries.Write(Join(Bytes{0}, DemoFileBytes(n)));
  entries.Write(Join(Bytes{0}, textshow::LibraryFileBytes({{"BOX", Pattern(5, 10, 9, 30)}})));
  for (const char* a : {"LOGO=logo.txt@1,1,5,20", "A.SCR", "x@25,80,25,80", "=@", "N=F@1,2,3"})
    entries.Write(Join(Bytes{1}, Of(a)));

  // The export targets: the short show in each format and its variants
  // (scale, stretch, border, speed, idle limit, advance, the format's own).
  SeedWriter pictures = Folder(out, "export_pictures");
  for (uint8_t format = 0; format < 4; ++format) pictures.Write(ExportShow(format, 0, 0, 0));
  pictures.Write(ExportShow(0, 0x30, 0x0D, 9));     // GIF: border, 4:3, idle limit, 10 fps, loop
  pictures.Write(ExportShow(0, 0x0F, 0x42, 0xC1));  // GIF at scale 2, advance 0
  for (uint8_t own : {1, 5, 2, 6, 3}) pictures.Write(ExportShow(1, 0x20, 0x80, own));  // PNG --at, --pages
  for (uint8_t own : {1, 2}) pictures.Write(ExportShow(2, 0, 0xC3, own));  // asciicast, 256 and 16 colours
  pictures.Write(ExportShow(3, 0x30, 0x01, 0));  // PDF
  SeedWriter videos = Folder(out, "export_video");
  for (uint8_t format = 0; format < 2; ++format) {
    videos.Write(ExportShow(format, 0, 0, 0));
    videos.Write(ExportShow(format, 0x30, 0x0D, 0x06));  // 10 fps, a --crf
  }
  return 0;
}
