// The reference of the show language, built into the program: one page
// for each of the 40 commands, the language itself, the effects and the
// file formats. The pages are the Markdown files under docs/script/ and
// docs/formats/, embedded at build time; textshow help prints them, and
// the manual page textshow-script(5) is made of them.
//
// The pages use a small part of Markdown: a first line "# TITLE", a first
// paragraph that sums the page up in one sentence, "## " headings,
// paragraphs, "- " list items (continued by lines indented two blanks),
// fenced code blocks and `code` inside a line.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textshow {

struct ReferenceFile {
  const char* path;  // below docs/: "script/commands/LOAD.md"
  std::string_view text;
};

// The embedded files (defined by the source the build generates).
std::span<const ReferenceFile> ReferenceFiles();

enum class ReferenceKind { Language, Command, Effects, Format };

struct ReferencePage {
  ReferenceKind kind = ReferenceKind::Language;
  std::string topic;    // what textshow help takes: "LOAD", "SHADOW ON", "effects", "screen-file"
  std::string title;    // the page's first line without "# "
  std::string summary;  // its first paragraph
  std::string_view markdown;
};

// Every page: the language first, the commands in the order the player
// tests them, then the effects and the file formats.
std::vector<ReferencePage> ReferencePages();

// The page a topic names: a command word in any case, with a blank or a
// dash between its words ("shadow on", "SHADOW-ON"), or a page's topic
// name; nullptr when none does.
const ReferencePage* FindReferencePage(const std::vector<ReferencePage>& pages, std::string_view topic);

}  // namespace textshow
