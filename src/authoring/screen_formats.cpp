// Reading and writing a screen in each of the formats.
#include "authoring/screen_formats.h"

#include <algorithm>
#include <filesystem>

#include "authoring/ansi_art.h"
#include "authoring/png_file.h"
#include "frontends/export/png.h"
#include "authoring/screen_file.h"
#include "authoring/screen_picture.h"
#include "authoring/screen_text.h"
#include "screens/store.h"

namespace textshow {

namespace {

// 80 x 25 cells of two bytes each; half of it is the number of cells.
constexpr size_t kScreenBytes = 4000;
// The FDh mark, then segment, offset and length as words: 1 + 2 + 2 + 2 bytes.
constexpr size_t kImageHeader = 7;

// Changes only the ASCII letters, whatever the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

ScreenArt BlankScreen() {
  ScreenArt art;
  art.cells.assign(kScreenBytes / 2, ArtCell{' ', 0x07});
  return art;
}

// Stops at the end of the data or of the cells, whichever comes first. An odd last byte is
// ignored, and cells not reached keep their blanks.
void CellsFromBytes(std::span<const uint8_t> data, ScreenArt& art) {
  for (size_t i = 0; i + 1 < data.size() && i / 2 < art.cells.size(); i += 2)
    art.cells[i / 2] = ArtCell{data[i], data[i + 1]};
}


}  // namespace

// Takes one leading dot off, so that an extension can be passed as it stands: ".PNG" becomes
// "png".
std::optional<ScreenFormat> ScreenFormatNamed(std::string_view name) {
  std::string n = Lower(name);
  if (!n.empty() && n[0] == '.') n.erase(0, 1);
  if (n == "scr") return ScreenFormat::Scr;
  if (n == "bin") return ScreenFormat::Bin;
  if (n == "ans") return ScreenFormat::Ans;
  if (n == "txt" || n == "text") return ScreenFormat::Text;
  if (n == "png") return ScreenFormat::Png;
  return std::nullopt;
}

// Only the last extension counts, and it comes with its dot. A file named just ".ans" has no
// extension to std::filesystem, so it gives nothing.
std::optional<ScreenFormat> ScreenFormatOfPath(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (ext.empty()) return std::nullopt;
  return ScreenFormatNamed(ext);
}

// Each format fills the reading in its own case and returns there; a refusal returns nothing, with
// the reason in error.
std::optional<ScreenReading> ReadScreen(ScreenFormat format, std::span<const uint8_t> bytes, std::string& error) {
  ScreenReading out;
  switch (format) {
    case ScreenFormat::Scr: {
      // The size test comes first: it makes the mark and the length bytes at 5 and 6 readable.
      if (bytes.size() < kImageHeader || bytes[0] != 0xFD) {
        error = "not a screen file (no memory-image header)";
        return std::nullopt;
      }
      // As LOAD reads it: the header's length, at most 4000 bytes.
      std::vector<Cell> slot(kScreenBytes / 2, MakeCell(' ', 0x07));
      // The slot starts as blanks in 07h, so cells that the data does not reach stay blank.
      ReadScreenData(bytes, slot);
      out.art = BlankScreen();
      for (size_t i = 0; i < slot.size(); ++i) out.art.cells[i] = ArtCell{CellCharacter(slot[i]), CellAttribute(slot[i])};
      // The least of the header's length, a full screen and the bytes present: a header giving
      // 4000 with 1600 bytes behind it yields 1600, and a note.
      size_t length = std::min({static_cast<size_t>(bytes[5] | (bytes[6] << 8)), kScreenBytes,
                                bytes.size() - kImageHeader});
      if (length < kScreenBytes)
        out.notes.push_back("the screen file holds " + std::to_string(length) +
                            " of the 4000 bytes of a screen; the rest is blank");
      return out;
    }
    case ScreenFormat::Bin: {
      size_t end = bytes.size();
      // The record must come off before the size is judged: a full screen with a Ctrl-Z and a
      // record is 4129 bytes, of which 4000 are cells.
      if (auto split = ReadSauce(bytes)) {
        end = split->dataEnd;
        out.sauce = split->sauce;
      }
      // A row is 160 bytes: 3200 bytes are read as 20 rows, while 3210, 4160 and 0 are refused.
      if (end > kScreenBytes || end % 160 != 0 || end == 0) {
        error = "a BIN screen is 4000 bytes (80 x 25 cells of character and attribute); this one has " +
                std::to_string(end);
        return std::nullopt;
      }
      out.art = BlankScreen();
      CellsFromBytes(bytes.subspan(0, end), out.art);
      if (end < kScreenBytes)
        out.notes.push_back("the BIN file holds " + std::to_string(end / 160) + " rows; the rest is blank");
      return out;
    }
    case ScreenFormat::Ans: {
      auto art = ReadAnsiArt(bytes, error);
      if (!art) return std::nullopt;
      out.art = std::move(art->art);
      out.sauce = art->sauce;
      if (art->iceColours)
        out.notes.push_back("the art uses iCE colours (bit 7 a bright background); the player shows bit 7 as"
                            " blinking");
      return out;
    }
    case ScreenFormat::Text: {
      auto art = ParseScreenText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
      if (!art) return std::nullopt;
      // OnBlankScreen indexes by the rectangle's bounds, which must therefore lie within rows 1 to
      // 25 and columns 1 to 80.
      out.art = OnBlankScreen(*art);
      return out;
    }
    case ScreenFormat::Png: {
      // Decoding and matching to cells are separate steps that can each refuse; both put their
      // reason in error, which is passed on as it is.
      auto image = ReadPng(bytes, error);
      if (!image) return std::nullopt;
      auto reading = ScreenFromPicture(*image, error);
      if (!reading) return std::nullopt;
      out.art = std::move(reading->art);
      if (reading->font == PictureFont::IbmVga)
        out.notes.push_back("the picture is drawn in the IBM VGA font (as ansilove draws); textshow draws some"
                            " of its characters a little differently");
      // ScreenFromPicture has accepted only heights that are multiples of 16, up to 400, so the
      // division is exact: 320 pixels are 20 rows.
      if (image->height < 400)
        out.notes.push_back("the picture holds " + std::to_string(image->height / 16) +
                            " rows; the rows below it are blank");
      // Background 12, for example, is stored as 4 with bit 7 set, C0h before the foreground is
      // added.
      if (reading->brightBackgrounds > 0)
        out.notes.push_back(std::to_string(reading->brightBackgrounds) +
                            " cells have a bright background, kept as bit 7, which the player shows as blinking");
      return out;
    }
  }
  // Reached only with a value outside the enumeration, as every case above returns.
  error = "unknown format";
  return std::nullopt;
}

// Notes are added to the caller's list, which is not cleared. The fields matter to the ANS form
// alone.
std::vector<uint8_t> WriteScreen(ScreenFormat format, const ScreenArt& art, const Sauce& fields,
                                 std::vector<std::string>& notes) {
  switch (format) {
    case ScreenFormat::Scr:
      // Throws when the art is not a full screen, where the other cases here make no such check.
      return ScreenFileBytes(art);
    case ScreenFormat::Bin: {
      std::vector<uint8_t> out;
      // The cells alone, with neither header nor SAUCE record: 4000 bytes for a full screen, which
      // ReadScreen takes back as BIN.
      for (const ArtCell& c : art.cells) {
        out.push_back(c.character);
        out.push_back(c.attribute);
      }
      return out;
    }
    case ScreenFormat::Ans: {
      int replaced = 0;
      // The writer counts the cells it had to replace, and the count becomes a single note.
      std::vector<uint8_t> out = WriteAnsiArt(art, fields, replaced);
      if (replaced > 0)
        notes.push_back(std::to_string(replaced) +
                        " cells hold characters that ANSI art cannot (09h, 0Ah, 0Dh, 1Ah, 1Bh): written as blanks");
      return out;
    }
    case ScreenFormat::Text: {
      int nul = 0;
      auto text = WriteScreenText(art, nul);
      if (!text) {
        // Here the empty result means that nothing could be written, and the note is the only
        // explanation; a caller should test for it before saving.
        notes.push_back("the screen has more attributes than the text form has legend letters");
        return {};
      }
      if (nul > 0) notes.push_back(std::to_string(nul) + " cells hold character 0, written as blanks (20h)");
      return std::vector<uint8_t>(text->begin(), text->end());
    }
    case ScreenFormat::Png:
      return WritePng(ScreenPicture(art));
  }
  return {};
}

}  // namespace textshow
