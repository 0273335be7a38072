// textshow_assets: the build-time tool that turns the demo show's sources
// into its files and into the C++ source that embeds them.
//
//   textshow_assets SOURCE_FOLDER OUTPUT_FOLDER EMBED_CPP
//
// Writes the script with CR LF line ends, its carrier (NAME.EXE), the
// screens, libraries, sounds and music files into OUTPUT_FOLDER, and
// EMBED_CPP with all of them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "authoring/carrier.h"
#include "authoring/demo_sources.h"
#include "authoring/dos_text.h"
#include "authoring/embed_source.h"

namespace {

bool WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace textshow;
  if (argc != 4) {
    std::cerr << "usage: textshow_assets SOURCE_FOLDER OUTPUT_FOLDER EMBED_CPP\n";
    return 2;
  }
  ShowSources sources;
  std::string error;
  if (!BuildShowSources(argv[1], sources, error)) {
    std::cerr << "textshow_assets: " << error << "\n";
    return 1;
  }
  // The script and the music files are written in UTF-8 and read by the
  // player as code page 437 with CR LF line ends.
  auto dosText = [&](const NamedFile& f, std::vector<uint8_t>& out) {
    std::string why;
    auto bytes = EncodeDosText(std::string(f.bytes.begin(), f.bytes.end()), why);
    if (!bytes) {
      std::cerr << "textshow_assets: " << f.name << ": " << why << "\n";
      return false;
    }
    out = WithCrLf(*bytes);
    return true;
  };
  // The carrier first, then its script, then the rest in name order.
  std::vector<NamedFile> files;
  std::vector<uint8_t> script;
  if (!dosText(sources.script, script)) return 1;
  std::string stem = sources.script.name.substr(0, sources.script.name.rfind('.'));
  files.push_back({stem + ".EXE", PackCarrier(script)});
  files.push_back({sources.script.name, script});
  std::vector<NamedFile> rest = sources.binary;
  for (const NamedFile& t : sources.texts) {
    std::vector<uint8_t> bytes;
    if (!dosText(t, bytes)) return 1;
    rest.push_back({t.name, bytes});
  }
  std::sort(rest.begin(), rest.end(), [](const NamedFile& a, const NamedFile& b) { return a.name < b.name; });
  for (NamedFile& f : rest) {
    for (const NamedFile& g : files) {
      if (g.name == f.name) {
        std::cerr << "textshow_assets: two files are named " << f.name << "\n";
        return 1;
      }
    }
    files.push_back(std::move(f));
  }

  std::filesystem::path outDir = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  for (const NamedFile& f : files) {
    if (!WriteFile(outDir / f.name, f.bytes)) {
      std::cerr << "textshow_assets: cannot write " << (outDir / f.name).string() << "\n";
      return 1;
    }
  }
  std::string source = EmbeddedFilesSource(files);
  if (!WriteFile(argv[3], std::vector<uint8_t>(source.begin(), source.end()))) {
    std::cerr << "textshow_assets: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
