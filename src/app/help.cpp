// The help word.
#include "app/help.h"

#include <algorithm>

#include "app/reference.h"
#include "app/reference_text.h"

namespace textshow {

namespace {

// One line of the list: the topic, then its summary filled beside it.
std::string Entry(const ReferencePage& p) {
  // The summary starts at column 15: a 10-letter topic is 12 wide with its indent and is padded to
  // 15. A 14-letter topic is 16 wide and grows to 17, so at least one blank stays between topic
  // and summary.
  std::string topic = "  " + p.topic;
  topic.resize(std::max<size_t>(topic.size() + 1, 15), ' ');
  return Fill(p.summary, topic, std::string(15, ' '), 78);
}

// Within a section the pages keep the order of the vector, so the order the Commands heading
// promises has to come from ReferencePages.
void ListPages(const std::vector<ReferencePage>& pages, std::ostream& out) {
  out << "The show language (textshow help TOPIC prints one page; man textshow-script has them all):\n\n";
  for (const ReferencePage& p : pages)
    if (p.kind == ReferenceKind::Language) out << Entry(p);
  out << "\nCommands, in the order the player tries them on each line:\n\n";
  for (const ReferencePage& p : pages)
    if (p.kind == ReferenceKind::Command) out << Entry(p);
  out << "\nEffects and files:\n\n";
  for (const ReferencePage& p : pages)
    if (p.kind == ReferenceKind::Effects || p.kind == ReferenceKind::Format)
      out << Entry(p);
  out << "\nThe command line: textshow --help, textshow SUBCOMMAND --help, man textshow.\n";
}

// Topics that begin with the text (in any case), for a topic that names
// none exactly: "shadow" gives SHADOW ON and SHADOW OFF.
std::vector<std::string> TopicsStartingWith(const std::vector<ReferencePage>& pages, const std::string& text) {
  std::vector<std::string> found;
  auto fold = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
  };
  // An empty text, as from an empty quoted argument, would be a prefix of every topic, hence the
  // test for it in the loop.
  std::string want = fold(text);
  for (const ReferencePage& p : pages)
    if (!want.empty() && fold(p.topic).rfind(want, 0) == 0) found.push_back(p.topic);
  return found;
}

}  // namespace

int RunHelp(const std::vector<std::string>& topic, std::ostream& out, std::ostream& err) {
  std::vector<ReferencePage> pages = ReferencePages();
  if (topic.empty()) {
    ListPages(pages, out);
    return 0;
  }
  std::string text;
  // The words are joined with single blanks, so shadow on is looked up the same with or without
  // quotes.
  for (const std::string& word : topic) text += (text.empty() ? "" : " ") + word;
  if (const ReferencePage* p = FindReferencePage(pages, text)) {
    out << ReferenceText(p->markdown);
    return 0;
  }
  std::vector<std::string> near = TopicsStartingWith(pages, text);
  // A single match is as good as an exact one. Its name was copied from pages, so the second
  // lookup relies on a topic being found by its own spelling.
  if (near.size() == 1) {
    out << ReferenceText(FindReferencePage(pages, near[0])->markdown);
    return 0;
  }
  err << "textshow: no help topic \"" << text << "\"";
  if (!near.empty()) {
    err << "; did you mean";
    for (size_t i = 0; i < near.size(); ++i) err << (i == 0 ? " " : ", ") << near[i];
    err << "?";
  }
  err << "\nRun 'textshow help' for the list of topics; the command line is in 'textshow --help'.\n";
  return 2;
}

}  // namespace textshow
