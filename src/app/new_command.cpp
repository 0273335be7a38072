// textshow new DIR: a starter show's sources written into a new folder,
// with the files they make (the screens, the library and the carrier), so
// that it plays at once.
#include "app/new_command.h"

#include <filesystem>

#include "app/cli_parse.h"
#include "app/file_io.h"
#include "authoring/carrier.h"
#include "authoring/demo_sources.h"
#include "authoring/starter_show.h"

namespace textshow {

namespace fs = std::filesystem;

int RunNew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Write a starter show into DIR (a new or empty folder): a commented script SHOW.TXT that uses\n"
               "the main commands, two screens and a library entry in the text form, a tune, and the files\n"
               "they make (TITLE.SCR, PAGE.SCR, SHOW.LBR and the carrier SHOW.EXE), so that it plays at once.",
               "textshow new"};
  std::string dir;
  app.add_option("DIR", dir, "the folder to make the show in")->required()->type_name("DIR");
  if (auto status = Parse(app, args, out, err)) return *status;
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    err << "textshow: " << dir << " is a file, not a folder; textshow new writes into a new or empty folder\n";
    return 2;
  }
  if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
    err << "textshow: " << dir << " is not an empty folder; textshow new writes into a new or empty one\n";
    return 2;
  }
  fs::path root(dir);
  std::vector<NamedFile> sources = StarterShowSources();
  std::string error;
  for (const NamedFile& f : sources) {
    fs::create_directories((root / f.name).parent_path(), ec);
    if (!WriteFileSafely((root / f.name).string(), f.bytes, {}, error)) {
      err << "textshow: " << error << "\n";
      return 2;
    }
  }
  // The files the show plays, made from the sources as the demo's are.
  ShowSources built;
  if (!BuildShowSources(root, built, error)) {
    err << "textshow: " << error << "\n";
    return 1;
  }
  std::vector<NamedFile> made = built.binary;
  made.push_back(NamedFile{"SHOW.EXE", PackCarrier(built.script.bytes)});
  for (const NamedFile& f : made) {
    if (!WriteFileSafely((root / f.name).string(), f.bytes, {}, error)) {
      err << "textshow: " << error << "\n";
      return 2;
    }
  }
  out << "textshow: wrote a starter show to " << dir << "\nPlay it with: textshow "
      << (root / "SHOW.EXE").string() << "\nIts README says how to change it.\n";
  return 0;
}

}  // namespace textshow
