// textshow_docgen: the build tool that writes the manual pages and the
// shell completions. It reads the listing that the built program prints
// (textshow --cli-listing), the prose of textshow(1) and the reference
// pages built into it:
//   textshow_docgen LISTING PROSE VERSION OUTDIR
// writes OUTDIR/textshow.1, textshow-script.5, textshow.bash, _textshow
// and textshow.fish.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/cli_listing.h"
#include "app/completion.h"
#include "app/manual.h"
#include "app/reference.h"

namespace {

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: textshow_docgen LISTING PROSE VERSION OUTDIR\n";
    return 2;
  }
  std::string listing, prose;
  if (!ReadText(argv[1], listing) || !ReadText(argv[2], prose)) {
    std::cerr << "textshow_docgen: cannot read " << argv[1] << " or " << argv[2] << "\n";
    return 1;
  }
  std::vector<textshow::CliSubcommandInfo> cli = textshow::ReadCliListing(listing);
  if (cli.empty()) {
    std::cerr << "textshow_docgen: " << argv[1] << " lists no subcommand\n";
    return 1;
  }
  std::vector<textshow::ReferencePage> pages = textshow::ReferencePages();
  std::vector<std::string> topics;
  for (const textshow::ReferencePage& p : pages) {
    std::string t = p.topic;
    for (char& c : t)
      if (c == ' ') c = '-';
    topics.push_back(t);
  }
  std::string dir = argv[4];
  struct Output {
    const char* name;
    std::string text;
  };
  const Output outputs[] = {
      {"textshow.1", textshow::ProgramManual(cli, prose, argv[3])},
      {"textshow-script.5", textshow::ScriptManual(pages, argv[3])},
      {"textshow.bash", textshow::BashCompletion(cli, topics)},
      {"_textshow", textshow::ZshCompletion(cli, topics)},
      {"textshow.fish", textshow::FishCompletion(cli, topics)},
  };
  for (const Output& o : outputs) {
    if (!WriteText(dir + "/" + o.name, o.text)) {
      std::cerr << "textshow_docgen: cannot write " << dir << "/" << o.name << "\n";
      return 1;
    }
  }
  return 0;
}
