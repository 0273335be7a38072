// The reference pages: found among the embedded files, put in order and
// looked up by topic.
#include "app/reference.h"

#include <algorithm>

#include "engine/dispatcher.h"

namespace textshow {

namespace {

// Changes ASCII letters alone, by their distance of 32, whatever the locale; other bytes, such as
// those of UTF-8 text, pass through.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The file's name without its folder and its ".md".
std::string Stem(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A name that is nothing but ".md" is kept whole, so the stem is not empty.
  // "script/commands/LOAD.md" gives "LOAD".
  if (name.size() > 3 && name.substr(name.size() - 3) == ".md") name.remove_suffix(3);
  return std::string(name);
}

// The title (first line, "# " dropped) and the first paragraph after it.
void TitleAndSummary(std::string_view text, std::string& title, std::string& summary) {
  size_t end = text.find('\n');
  std::string_view first = text.substr(0, end);
  if (first.substr(0, 2) == "# ") first.remove_prefix(2);
  title = std::string(first);
  // A text without a line end is all title: pos starts at the end, both loops are skipped and the
  // summary stays as it was.
  size_t pos = end == std::string_view::npos ? text.size() : end + 1;
  while (pos < text.size() && text[pos] == '\n') ++pos;
  // A blank line ends the paragraph. Its lines are appended to summary, joined by blanks, so the
  // caller passes an empty string.
  while (pos < text.size() && text[pos] != '\n') {
    size_t lineEnd = text.find('\n', pos);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    if (!summary.empty()) summary += ' ';
    summary += std::string(text.substr(pos, lineEnd - pos));
    pos = lineEnd + 1;
  }
}

// The order of the test that runs a command word; commands come in it.
int CommandOrder(const std::string& word) {
  for (int i = 0; i < 40; ++i)
    if (word == CommandAt(i).word) return i;
  // A word not in the table sorts after all the known commands.
  return 40;
}

int KindOrder(ReferenceKind k) {
  switch (k) {
    case ReferenceKind::Language: return 0;
    case ReferenceKind::Command: return 1;
    case ReferenceKind::Effects: return 2;
    case ReferenceKind::Format: return 3;
  }
  return 4;
}

}  // namespace

std::vector<ReferencePage> ReferencePages() {
  std::vector<ReferencePage> pages;
  for (const ReferenceFile& f : ReferenceFiles()) {
    std::string_view path = f.path;
    ReferencePage p;
    // A view of the embedded text, not a copy.
    p.markdown = f.text;
    TitleAndSummary(f.text, p.title, p.summary);
    // The count must equal the prefix's length: 16 here, 8 for "formats/".
    if (path.substr(0, 16) == "script/commands/") {
      p.kind = ReferenceKind::Command;
      // The title, not the file name, is the topic, so it must match the command word exactly:
      // CommandOrder and FindReferencePage both compare it.
      p.topic = p.title;
    } else if (path.substr(0, 8) == "formats/") {
      p.kind = ReferenceKind::Format;
      p.topic = Stem(path);
    } else if (Stem(path) == "effects") {
      p.kind = ReferenceKind::Effects;
      p.topic = "effects";
    } else {
      p.kind = ReferenceKind::Language;
      p.topic = Stem(path);
    }
    pages.push_back(p);
  }
  std::stable_sort(pages.begin(), pages.end(), [](const ReferencePage& a, const ReferencePage& b) {
    if (a.kind != b.kind) return KindOrder(a.kind) < KindOrder(b.kind);
    if (a.kind == ReferenceKind::Command) return CommandOrder(a.topic) < CommandOrder(b.topic);
    return a.topic < b.topic;
  });
  return pages;
}

const ReferencePage* FindReferencePage(const std::vector<ReferencePage>& pages, std::string_view topic) {
  // Two spellings are tried: "shadow-on" becomes "SHADOW ON" for commands, while "Screen-File"
  // becomes "screen-file" with its dash kept for the other pages, whose file names must therefore
  // be lower case.
  std::string word = Upper(topic);
  std::replace(word.begin(), word.end(), '-', ' ');
  std::string name = Lower(topic);
  for (const ReferencePage& p : pages) {
    // The result points into pages, so it holds only while that vector lives unchanged.
    if (p.kind == ReferenceKind::Command ? p.topic == word : p.topic == name) return &p;
  }
  return nullptr;
}

}  // namespace textshow
