// The folder beside a fuzzed show: the demo's files and a few made here by
// the authors' writers (a VOC file with every block type and packing, short
// and mistaken screen files, names that only the case rules or the 8.3 cut
// find), held in memory, and the same files once on disk.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/demo.h"
#include "authoring/library_writer.h"
#include "authoring/screen_file.h"
#include "authoring/voc_writer.h"
#include "console/machine.h"

namespace textshow::fuzz {

using Bytes = std::vector<uint8_t>;

// A VOC file built block by block: the header, then each block (type, 24-bit
// length, body), then the end block.
inline Bytes VocWithBlocks(const std::vector<std::pair<uint8_t, Bytes>>& blocks) {
  Bytes out = VocFileBytes(VocTimeConstant(11025), VocPacking::Pcm8, {});
  out.resize(26);  // the header alone
  for (const auto& [type, body] : blocks) {
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(body.size()));
    out.push_back(static_cast<uint8_t>(body.size() >> 8));
    out.push_back(static_cast<uint8_t>(body.size() >> 16));
    out.insert(out.end(), body.begin(), body.end());
  }
  out.push_back(0);
  return out;
}

// A rectangle of letters on changing colours.
inline ScreenArt Pattern(int top, int left, int bottom, int right) {
  ScreenArt art{top, left, bottom, right, {}};
  for (int i = 0; i < art.Rows() * art.Columns(); ++i)
    art.cells.push_back({static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(0x10 + i % 0x70)});
  return art;
}

// The files made here, beside the demo's: PACKS.VOC (the 2.6-bit and 2-bit
// packings, silence, marker, text, repeat and extended blocks), SHORT.SCR
// (its header says 100 bytes), lower.scr (found by LOAD LOWER.SCR),
// LONGNAME.SCR (found by the 8.3 cut of LONGNAMES.SCREEN), NOTES.TXT
// (no screen), TWO.LBR (a whole screen and a rectangle), NOTES.MUS (music
// with comment lines and a bad letter).
inline std::vector<MemoryFile> MadeFiles() {
  Bytes samples;
  for (int i = 0; i < 64; ++i) samples.push_back(static_cast<uint8_t>(128 + ((i * 37) % 120) - 60));
  uint8_t tc = VocTimeConstant(8000);
  auto with = [](Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  Bytes packs = VocWithBlocks({{1, with({tc, 2}, samples)}, {2, samples}, {3, Bytes{0x40, 0x01, tc}},
                               {4, Bytes{1, 0}}, {1, with({tc, 3}, samples)}, {5, {'t', 'e', 'x', 't', 0}},
                               {6, Bytes{2, 0}}, {7, Bytes{}}, {8, Bytes{0, 0, 0, 0}}, {2, samples},
                               {1, with({tc, 1}, samples)}, {1, with({tc, 9}, samples)}});
  Bytes screen = ScreenFileBytes(Pattern(1, 1, 25, 80));
  Bytes shortScreen = screen;
  shortScreen[5] = 100;
  shortScreen[6] = 0;
  std::string notes = "not a screen\r\n";
  std::string music = "' a tune\r\nT200L16CDEFGAB>C\r\n'\r\nO2MBL8C.D..E\r\nCDX\r\n";
  return {
      {"PACKS.VOC", packs},
      {"SHORT.SCR", shortScreen},
      {"lower.scr", screen},
      {"LONGNAME.SCR", screen},
      {"NOTES.TXT", Bytes(notes.begin(), notes.end())},
      {"TWO.LBR", LibraryFileBytes({{"FULL", Pattern(1, 1, 25, 80)}, {"BOX", Pattern(5, 10, 9, 30)}})},
      {"NOTES.MUS", Bytes(music.begin(), music.end())},
  };
}

// The demo's files and the files made here, made once for the whole
// fuzzing run.
inline std::shared_ptr<const std::vector<MemoryFile>> ShowFolder() {
  static const auto folder = [] {
    std::vector<MemoryFile> files = DemoMemoryFiles();
    for (MemoryFile& f : MadeFiles()) files.push_back(std::move(f));
    return std::make_shared<const std::vector<MemoryFile>>(std::move(files));
  }();
  return folder;
}

// The same files written once into a new temporary folder (and SCREEN.SCR
// in its subfolder SUB), removed when the process ends; its path, or "" when
// it cannot be made.
inline const std::string& DiskFolder() {
  struct Folder {
    std::string path;
    Folder() {
      namespace fs = std::filesystem;
      std::error_code ec;
      std::string pattern = (fs::temp_directory_path(ec) / "textshow-fuzz-XXXXXX").string();
      if (ec || !mkdtemp(pattern.data())) return;
      path = pattern;
      fs::create_directory(fs::path(path) / "SUB", ec);
      auto write = [](const fs::path& p, const Bytes& bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      };
      for (const MemoryFile& f : *ShowFolder()) write(fs::path(path) / f.name, f.bytes);
      write(fs::path(path) / "SUB" / "SCREEN.SCR", ScreenFileBytes(Pattern(1, 1, 25, 80)));
    }
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace textshow::fuzz
