// The lint's rules: one pass over the script's lines in reading order,
// with the player's own reader (script_source), command table and argument
// cuts (dispatcher, arguments), jump targets (flow) and file resolution
// (console/files, screens/library, console/voc).
#include "authoring/lint.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "authoring/utf8.h"
#include "console/errors.h"
#include "console/files.h"
#include "console/voc.h"
#include "engine/arguments.h"
#include "engine/dispatcher.h"
#include "engine/flow.h"
#include "engine/line_cut.h"
#include "engine/script_source.h"
#include "frontends/frontend_records.h"
#include "screens/library.h"

namespace textshow {

namespace {

using namespace commands;
namespace fs = std::filesystem;

const std::vector<LintRule> kRules = {
    {"unknown-command", LintSeverity::Warning, "a line that matches no command but whose first word is within two letters of one"},
    {"indented-command", LintSeverity::Warning, "a command after leading blanks or tabs, which the reader does not skip"},
    {"unfolded-command", LintSeverity::Warning, "a lower-case command on a line that is not folded (after a menu's IF lines)"},
    {"longer-word", LintSeverity::Warning, "a longer word that begins with a command word and runs that command (ATTACH runs AT)"},
    {"illegal-cut", LintSeverity::Error, "arguments the command cannot cut (a missing comma, a text too short): the player stops"},
    {"load-without-effect", LintSeverity::Error, "LOAD without a blank and an effect after the file name: SCRIPT ERROR"},
    {"missing-quote", LintSeverity::Warning, "quoted text without its opening or closing double quote: a character is cut off"},
    {"colour-range", LintSeverity::Error, "a COLOR foreground outside 0-31 or background outside 0-15: the player stops"},
    {"position-range", LintSeverity::Warning, "an AT row outside 1-25 or column outside 1-80: the next PRINT or TYPE stops the player"},
    {"effect-range", LintSeverity::Warning, "a LOAD, CLR or SHOW effect outside 1-37, which runs as a cut"},
    {"fxdelay-range", LintSeverity::Warning, "a negative FXDELAY"},
    {"sound-range", LintSeverity::Warning, "a SOUND number outside -4 to 5, which plays nothing"},
    {"rectangle", LintSeverity::Warning, "a BOX or PAINT rectangle off the screen or inverted"},
    {"crawl-window", LintSeverity::Warning, "a CRWLAT row outside 1-25, or columns off the screen or inverted"},
    {"label-not-found", LintSeverity::Error, "a GOTO, RETURN or IF target that no label line matches exactly (case, blanks)"},
    {"jump-without-colon", LintSeverity::Warning, "a GOTO or menu IF line whose target has no colon: it jumps nowhere"},
    {"duplicate-label", LintSeverity::Warning, "a label line that equals an earlier one: jumps never reach it"},
    {"unreachable", LintSeverity::Warning, "commands after a STOP or GOTO that no label leads to"},
    {"file-missing", LintSeverity::Error, "a file that LOAD, OPEN, XPLAY or SBPLAY names and the player does not find"},
    {"file-name", LintSeverity::Note, "a file found only by ignoring case or by the 8.3 cut"},
    {"file-kind", LintSeverity::Warning, "a file that is not of the kind the command reads (screen, library, VOC)"},
    {"library-entry", LintSeverity::Error, "a SHOW name that the library opened last does not hold"},
    {"show-before-open", LintSeverity::Warning, "a SHOW before any OPEN: it is passed over"},
    {"loop-too-long", LintSeverity::Error, "a DOLOOP body of more than 19 lines: Subscript out of range"},
    {"loop-unclosed", LintSeverity::Error, "a DOLOOP without a LOOP line (an upper-case one) before the end: Input past end of file"},
    {"menu-at-end", LintSeverity::Error, "a menu whose IF lines run to the end of the script: Input past end of file"},
    {"stray-if", LintSeverity::Warning, "an IF line that no INPUT reads: it does nothing"},
    {"stray-loop", LintSeverity::Warning, "a LOOP line outside a DOLOOP block: it does nothing"},
    {"run-line", LintSeverity::Note, "a RUN line: the viewer is asked before it runs"},
    {"bare-lf", LintSeverity::Warning, "a line ended by LF alone: the player ends lines at CR, so it runs into the next"},
    {"encoding", LintSeverity::Error, "a bare script in UTF-8 with a character that has no code page 437 glyph: play refuses it"},
    {"not-cp437", LintSeverity::Warning, "bytes that are not code page 437 text (UTF-8, NUL)"},
    {"ctrl-z", LintSeverity::Warning, "text after a Ctrl-Z, where the reader stops"},
    {"long-line", LintSeverity::Warning, "a line longer than the player's strings hold (32767 characters)"},
};

constexpr int kMaxLine = 32767;
constexpr int kMaxLoopBody = 19;

// The severity of a rule by its name (a name that is no rule's: a
// warning).
LintSeverity SeverityOf(std::string_view rule) {
  static const std::unordered_map<std::string_view, LintSeverity> severities = [] {
    std::unordered_map<std::string_view, LintSeverity> m;
    for (const LintRule& r : kRules) m.emplace(r.name, r.severity);
    return m;
  }();
  auto it = severities.find(rule);
  return it == severities.end() ? LintSeverity::Warning : it->second;
}

// A script line as read, with where its bytes start in the script.
struct ScriptLine {
  // Kept unfolded, because labels, menu choices and the LOOP that ends a block are compared as
  // written; the checks fold a copy where needed.
  std::string raw;
  bool bareLf = false;  // the line ran through a LF with no CR before it
};

struct Linter {
  const LintInput& input;
  Machine machine;
  ScriptSource source;  // the player's reader over the script
  std::vector<ScriptLine> lines;
  std::vector<LintDiagnostic> out;
  std::map<std::string, int> labels;  // label line as written -> first line
  // True only while the file of the last OPEN was found and read as a library; SHOW names are
  // looked up only then.
  bool libraryOpened = false;
  ScreenLibrary library;
  // Set by an OPEN even when its file is missing or bad, so a SHOW after it does not count as one
  // before any OPEN.
  std::string libraryName;

  void Report(int line, int column, std::string_view rule, std::string message) {
    out.push_back(LintDiagnostic{line, std::max(1, column), SeverityOf(rule), std::string(rule), std::move(message)});
  }
};

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// The player's reader over the script's bytes: every line as
// ReadScriptLine gives it, up to the end or a Ctrl-Z.
void ReadLines(Linter& l) {
  const std::vector<uint8_t>& bytes = l.input.script;
  std::string error;
  // Without an open source there are no lines, and the checks that walk them find nothing; an
  // encoding error is still reported, as it comes from the input.
  if (!OpenScriptBytes(l.source, bytes, true, error)) return;
  while (!AtScriptEnd(l.source)) l.lines.push_back(ScriptLine{ReadScriptLine(l.source)});
  // Where the reader stopped, taken as the offset of the Ctrl-Z. With 10 bytes and the mark at
  // offset 4, the text looked at starts at offset 5 and the message counts 10 - 4 - 1 = 5 bytes.
  long stop = std::ftell(l.source.file.get());
  for (ScriptLine& s : l.lines) s.bareLf = s.raw.find('\n') != std::string::npos;
  // What lies behind a Ctrl-Z is never read; a lone end-of-file mark (and
  // line ends) after it is the DOS convention.
  if (stop >= 0 && static_cast<size_t>(stop) < bytes.size()) {
    bool text = std::any_of(bytes.begin() + stop + 1, bytes.end(),
                            [](uint8_t b) { return b != 26 && b != '\r' && b != '\n'; });
    if (text)
      l.Report(static_cast<int>(l.lines.size()) + 1, 1, "ctrl-z",
               "the script ends at this Ctrl-Z; the " + std::to_string(bytes.size() - static_cast<size_t>(stop) - 1) +
                   " bytes after it are never read");
  }
}

// The Damerau-Levenshtein distance (adjacent transpositions counted as
// one edit) of two short words when it is at most limit, limit + 1
// otherwise. Only the cells within limit of the diagonal can stay within
// it, and once a whole row is past it the rest cannot come back.
int Distance(const std::string& a, const std::string& b, int limit) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  const int over = limit + 1;
  if (std::abs(n - m) > limit) return over;
  // Three rows: i - 2, i - 1 and i; on the stack for words as short as the
  // command names (it runs for every command name on every line that
  // matches none).
  constexpr int kShortWord = 15;
  std::array<int, 3 * (kShortWord + 1)> shortRows;
  std::vector<int> longRows;
  int* rows = shortRows.data();
  if (m > kShortWord) {
    longRows.resize(3 * static_cast<size_t>(m + 1));
    rows = longRows.data();
  }
  std::fill(rows, rows + 3 * static_cast<size_t>(m + 1), over);
  auto row = [&](int i) { return rows + static_cast<size_t>(i % 3) * static_cast<size_t>(m + 1); };
  for (int j = 0; j <= std::min(m, limit); ++j) row(0)[j] = j;
  for (int i = 1; i <= n; ++i) {
    int* d = row(i);
    const int* up = row(i - 1);
    const int* up2 = row(i - 2 + 3);
    std::fill(d, d + m + 1, over);
    if (i <= limit) d[0] = i;
    int best = d[0];
    for (int j = std::max(1, i - limit); j <= std::min(m, i + limit); ++j) {
      int cost = a[static_cast<size_t>(i - 1)] == b[static_cast<size_t>(j - 1)] ? 0 : 1;
      int v = std::min({up[j] + 1, d[j - 1] + 1, up[j - 1] + cost});
      if (i > 1 && j > 1 && a[static_cast<size_t>(i - 1)] == b[static_cast<size_t>(j - 2)] &&
          a[static_cast<size_t>(i - 2)] == b[static_cast<size_t>(j - 1)])
        v = std::min(v, up2[j - 2] + 1);
      d[j] = std::min(v, over);
      best = std::min(best, d[j]);
    }
    if (best > limit) return over;
  }
  return row(n)[m];
}

// The leading letters of a text.
std::string FirstWord(const std::string& text) {
  // Only A to Z count, so a blank, a digit or a lower-case letter ends the word, and text that
  // starts with one gives an empty word.
  size_t n = 0;
  while (n < text.size() && IsLetter(text[n])) ++n;
  return text.substr(0, n);
}

// The letters A-Z that occur in a word, one bit each (bit 0 for A).
uint32_t LetterSet(const std::string& word) {
  uint32_t set = 0;
  for (char c : word)
    if (IsLetter(c)) set |= 1u << (c - 'A');
  return set;
}

// The command word of test i up to its first blank (SHADOW for SHADOW ON).
std::string CommandName(int i) {
  std::string w(CommandAt(i).word, static_cast<size_t>(CommandAt(i).letters));
  size_t blank = w.find(' ');
  return blank == std::string::npos ? w : w.substr(0, blank);
}

// A folded line that matches no command: does it look like one?
void CheckUnmatched(Linter& l, int n, const std::string& raw, const std::string& folded) {
  size_t lead = folded.find_first_not_of(" \t");
  if (lead == std::string::npos || folded[0] == '\'') return;
  if (lead > 0) {
    int m = MatchCommand(folded.substr(lead));
    if (m >= 0 && folded[lead] != '\'')
      l.Report(n, 1, "indented-command",
               CommandName(m) + " after leading blanks is not read as a command: lines are compared from column 1");
    return;
  }
  std::string word = FirstWord(folded);
  if (word.size() < 2 || word == "IF" || word == "LOOP") return;
  // The command names, and the letters each holds (bit 0 A ... bit 25 Z).
  struct Name {
    std::string text;
    uint32_t letters;
  };
  static const std::vector<Name> names = [] {
    std::vector<Name> all;
    for (int i = 0; i < kCommandCount; ++i) all.push_back(Name{CommandName(i), LetterSet(CommandName(i))});
    return all;
  }();
  int allowed = word.size() <= 3 ? 1 : 2;
  uint32_t letters = LetterSet(word);
  int best = -1, bestDistance = 99;
  // Names further off than allowed are never suggested: their distance
  // only needs to be known to be more. Each letter that one word holds and
  // the other lacks takes an edit of its own (a transposition brings in no
  // letter), so a name with more of them than allowed is further off.
  for (int i = 0; i < kCommandCount; ++i) {
    const Name& name = names[static_cast<size_t>(i)];
    if (std::popcount(letters & ~name.letters) > allowed || std::popcount(name.letters & ~letters) > allowed) continue;
    int d = Distance(word, name.text, allowed);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  if (best >= 0 && bestDistance <= allowed)
    l.Report(n, 1, "unknown-command",
             word + " is not a command, so the line does nothing (did you mean " + CommandName(best) + "?)");
}

// The label a jump target names, as the author probably meant it: a label
// line equal to it once case and trailing blanks are ignored.
std::optional<std::pair<std::string, int>> NearLabel(const Linter& l, const std::string& target) {
  // Brings both sides to one form for comparing only: ":Main " and ":MAIN" both become ":MAIN".
  // Leading blanks stay, so a label that differs there is not found.
  auto norm = [](std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
  };
  std::string want = norm(target);
  // The map is walked in the sorted order of its labels, not by line, so when several fit, the
  // first in that order is named. The label is returned as written, for the message to show the
  // difference.
  for (const auto& [label, line] : l.labels)
    if (norm(label) == want) return std::make_pair(label, line);
  return std::nullopt;
}

void CheckTarget(Linter& l, int n, int column, const std::string& what, const std::string& target) {
  // The player's own label search decides; the labels collected by CheckLines serve only for the
  // hint. The text in what is the consequence for the show and must read on after "so".
  if (ScriptHasLabel(l.source, target)) return;
  std::string message = "no label line reads " + Quote(target) + " exactly, so " + what;
  if (auto near = NearLabel(l, target))
    message += "; the label " + Quote(near->first) + " on line " + std::to_string(near->second) +
               " differs in case or blanks (label lines are compared as written, jump lines are folded)";
  l.Report(n, column, "label-not-found", message);
}

// The names of the files in a folder (and its subfolders, a few levels
// down) or in the folder in memory, for the hint of a missing file; paths
// relative to the folder.
std::vector<std::string> FolderFiles(const FileSystemView& view, const std::string& folder) {
  std::vector<std::string> out;
  // The folder in memory has no subfolders to choose from here: its whole list is returned
  // whatever folder is asked for.
  if (view.memory) {
    for (const MemoryFile& f : *view.memory) out.push_back(f.name);
    return out;
  }
  std::error_code ec;
  fs::path root = folder.empty() ? fs::path(".") : fs::path(folder);
  // The walk uses the forms that fill an error code instead of throwing. A folder that cannot be
  // opened or read on ends the list early, which costs no more than a hint.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Depth 0 is the folder itself, so a file at A/B/C/FILE, depth 3, is still listed, but folders
    // at that depth are not entered.
    if (it.depth() >= 3) it.disable_recursion_pending();
    if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), root, ec).string());
    // Bounds the work when the carrier lies in a very large tree; a match beyond the first 4096
    // files is just not hinted at.
    if (out.size() >= 4096) break;
  }
  return out;
}

std::string LastComponent(const std::string& name) {
  // The colon counts as a separator too, so C:TITLE.BIN gives TITLE.BIN. A name that ends in a
  // separator gives an empty text, for which CheckFile looks for no hint.
  size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The file a command names, looked up as the player looks it up (a file
// found through a wildcard or a folder counts as missing, as the player's
// reads refuse them). Returns its bytes when found.
std::optional<std::vector<uint8_t>> CheckFile(Linter& l, int n, int column, const std::string& command,
                                              const std::string& name, bool missingIsError) {
  FileRead f = ReadDosFile(l.machine, name, 16u << 20);
  // A file over the limit of 16 MiB does exist, so it counts as found and is not reported as
  // missing.
  if (f.error == FileError::None || f.error == FileError::TooLarge) {
    // On disk: say when only the rules for case and the 8.3 cut found it.
    if (std::optional<std::string> path = ResolveDosPath(l.input.files, name)) {
      std::string found = fs::path(*path).filename().string();
      std::string asked = LastComponent(name);
      // Compared exactly, so a difference in case alone is enough for the note.
      if (found != asked)
        l.Report(n, column, "file-name",
                 command + " names " + asked + "; the file found is " + found +
                     " (names are matched ignoring case, and cut to 8.3)");
    }
    return f.bytes;
  }
  // Which file would match if only the folder or the drive differed: one
  // whose name matches by DOS's rules (any case, the 8.3 cut).
  std::string last = LastComponent(name);
  std::string hint;
  // A wildcard would match some unrelated file in nearly every folder, so such names get no hint.
  if (!last.empty() && last.find_first_of("?*") == std::string::npos) {
    // The carrier's folder first, then the folders of the mapped drives.
    std::vector<std::pair<std::string, std::string>> folders = {{l.input.files.carrierDir, "the carrier's folder"}};
    // With the files in memory each drive would list the same files again, so the drives are
    // searched only on disk.
    if (!l.input.files.memory)
      for (const auto& [letter, dir] : l.input.files.drives)
        folders.emplace_back(dir, std::string(1, letter) + ": (" + dir + ")");
    for (const auto& [folder, where] : folders) {
      for (const std::string& file : FolderFiles(l.input.files, folder))
        if (DosWildcardMatch(last, LastComponent(file))) {
          hint = "; " + file + " in " + where + " would match";
          break;
        }
      // The break above leaves only the loop over files; this one ends the search, so the
      // carrier's folder wins over the drives.
      if (!hint.empty()) break;
    }
  }
  std::string message = command + " names " + name + ", which is not found (" + FileErrorText(f.error) + ")";
  // Callers pass false where the show goes on without the file. That case is put into the list
  // directly, since Report would give it the error severity file-missing has in kRules.
  if (missingIsError)
    l.Report(n, column, "file-missing", message + hint);
  else
    l.out.push_back(LintDiagnostic{n, column, LintSeverity::Warning, "file-missing",
                                   message + "; the sound is not played" + hint});
  return std::nullopt;
}

// Whether the quoted text's quotes stand where the cut expects them.
void CheckQuotes(Linter& l, int n, const std::string& line, int quoteColumn) {
  // Columns count from 1, so the quote for column 7 is looked for at index 6, after a check that
  // the line is that long.
  bool open = static_cast<int>(line.size()) >= quoteColumn && line[static_cast<size_t>(quoteColumn - 1)] == '"';
  // The line must go on past the opening quote, or that one quote would count as the closing one
  // too: a line that is just PRINT, a blank and a quote has 7 characters and is reported as not
  // closed.
  bool close = line.size() > static_cast<size_t>(quoteColumn) && line.back() == '"';
  if (!open)
    l.Report(n, quoteColumn, "missing-quote",
             "the text should open with a double quote at column " + std::to_string(quoteColumn) +
                 "; whatever stands there is cut off");
  else if (!close)
    l.Report(n, static_cast<int>(line.size()), "missing-quote",
             "the text has no closing double quote; its last character is cut off");
}

void CheckRectangle(Linter& l, int n, const std::string& command, int top, int left, int bottom, int right) {
  // The order of the corners is tested first, so a rectangle that is both inverted and off the
  // screen gives one report.
  if (top > bottom || left > right)
    l.Report(n, 1, "rectangle",
             command + " " + std::to_string(top) + "," + std::to_string(left) + "," + std::to_string(bottom) + "," +
                 std::to_string(right) + " is inverted (top,left,bottom,right)");
  else if (top < 1 || left < 1 || bottom > 25 || right > 80)
    l.Report(n, 1, "rectangle",
             command + " " + std::to_string(top) + "," + std::to_string(left) + "," + std::to_string(bottom) + "," +
                 std::to_string(right) + " is not on the 80 x 25 screen");
}

void CheckEffect(Linter& l, int n, const std::string& command, int effect) {
  if (effect < 1 || effect > 37)
    l.Report(n, 1, "effect-range",
             command + " effect " + std::to_string(effect) + " is not one of the effects 1-37; it runs as a cut");
}

// The checks of a line that matched command m. Returns whether control
// never goes on to the next line (STOP, GOTO with a target).
bool CheckCommand(Linter& l, int n, int m, const std::string& line) {
  std::string word = FirstWord(line);
  std::string name = CommandName(m);
  int letters = CommandAt(m).letters;
  if (static_cast<int>(line.size()) > letters && IsLetter(line[static_cast<size_t>(letters)]) &&
      CommandAt(m).word[letters - 1] != ' ' && word.size() > static_cast<size_t>(letters))
    l.Report(n, 1, "longer-word", word + " runs " + name + ": only the first " + std::to_string(letters) +
                                      " letters are compared");
  CommandArguments a;
  try {
    a = CutArguments(m, line);
  } catch (const FatalError& e) {
    std::string why;
    switch (m) {
      case kAt:
      case kBat:
      case kXplay:
        why = name + " needs a comma";
        break;
      case kCrwlat:
        why = "CRWLAT needs three commas (row,left,right,seconds)";
        break;
      case kPrint:
      case kBprnt:
      case kCrawl:
      case kStype:
      case kType:
        why = name + " needs a blank and a quoted text";
        break;
      default:
        why = name + "'s arguments cannot be read";
        break;
    }
    l.Report(n, 1, "illegal-cut", why + ": the player stops with \"" + e.text + "\"");
    return true;
  }
  const auto& v = a.numbers;
  switch (m) {
    case kLoad:
      if (!a.hasBlank) {
        l.Report(n, 6, "load-without-effect", "LOAD needs a blank and an effect number after the file name: SCRIPT ERROR");
        return true;
      }
      CheckEffect(l, n, "LOAD", v[0]);
      if (auto bytes = CheckFile(l, n, 6, "LOAD", a.text, true)) {
        if (bytes->size() < 7 || (*bytes)[0] != 0xFD)
          l.Report(n, 6, "file-kind", a.text + " is not a screen file (no memory-image header)");
        else if (bytes->size() < 4007 || ((*bytes)[5] | ((*bytes)[6] << 8)) < 4000)
          l.Report(n, 6, "file-kind",
                   a.text + " holds fewer than the 4000 bytes of a screen; the rest keeps what was there");
      }
      return false;
    case kClr:
      CheckEffect(l, n, "CLR", v[0]);
      return false;
    case kOpen: {
      std::string file = LibraryFileName(a.text);
      l.libraryOpened = false;
      if (auto bytes = CheckFile(l, n, 6, "OPEN", file, true)) {
        l.library = ScreenLibrary{};
        if (ReadLibraryBytes(*bytes, l.library) != 0)
          l.Report(n, 6, "file-kind", file + " is not a screen library: OPEN stops the show");
        else
          l.libraryOpened = true;
      }
      l.libraryName = file;
      return false;
    }
    case kShow: {
      if (l.libraryName.empty()) {
        l.Report(n, 1, "show-before-open", "SHOW before any OPEN is passed over");
        return false;
      }
      if (!a.hasBlank) return false;
      CheckEffect(l, n, "SHOW", v[0]);
      std::string entry = a.text;
      TrimAndFold(entry);
      if (entry.empty())
        l.Report(n, 6, "library-entry",
                 "SHOW names no entry: the name runs from column 6 to the first blank, so a second blank ends it");
      else if (l.libraryOpened && FindLibraryEntry(entry, l.library) == 0)
        l.Report(n, 6, "library-entry", l.libraryName + " holds no entry " + entry + ": SHOW shows nothing");
      return false;
    }
    case kColor:
      if (v[0] < 0 || v[0] > 31 || v[1] < 0 || v[1] > 15)
        l.Report(n, 7, "colour-range",
                 "COLOR " + std::to_string(v[0]) + "," + std::to_string(v[1]) +
                     ": the foreground must be 0-31 and the background 0-15, or the player stops with \"" +
                     kIllegalFunctionCall + "\"");
      return false;
    case kAt:
      if (v[0] < 1 || v[0] > 25 || v[1] < 1 || v[1] > 80)
        l.Report(n, 1, "position-range",
                 "AT " + std::to_string(v[0]) + "," + std::to_string(v[1]) +
                     " is not on the screen (rows 1-25, columns 1-80; the row is read from the two characters"
                     " before the comma)");
      return false;
    case kFxdelay:
      if (v[0] < 0) l.Report(n, 8, "fxdelay-range", "FXDELAY " + std::to_string(v[0]) + " is negative");
      return false;
    case kSound:
      if (v[0] < 1 || v[0] > 10)
        l.Report(n, 7, "sound-range", "SOUND plays the effects -4 to 5; this number plays nothing");
      return false;
    case kBox:
      CheckRectangle(l, n, "BOX", v[0], v[1], v[2], v[3]);
      return false;
    case kPaint:
      CheckRectangle(l, n, "PAINT", v[0], v[1], v[2], v[3]);
      return false;
    case kCrwlat:
      if (v[0] < 1 || v[0] > 25 || v[1] < 1 || v[2] > 80 || v[1] > v[2])
        l.Report(n, 1, "crawl-window",
                 "CRWLAT " + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) +
                     " is not a row of the screen with its columns from left to right");
      return false;
    case kPrint:
    case kBprnt:
    case kCrawl:
    case kStype:
      CheckQuotes(l, n, line, 7);
      return false;
    case kType:
      CheckQuotes(l, n, line, 6);
      return false;
    case kXplay:
      if (v[0] >= 1) CheckFile(l, n, 7, "XPLAY", a.text, true);
      return false;
    case kSbplay:
      if (auto bytes = CheckFile(l, n, 8, "SBPLAY", a.text, false)) {
        if (!VocHeaderValid(*bytes))
          l.Report(n, 8, "file-kind", a.text + " is not a Creative Voice File: nothing is played");
      }
      return false;
    case kRun:
      l.Report(n, 1, "run-line", "RUN asks the viewer before it runs:" + a.text);
      return false;
    case kStop:
      return true;
    case kGoto: {
      std::string target = JumpTarget(line);
      if (target.empty()) {
        // The target is read from the first colon on; without one the
        // line does nothing and the show goes on with the next line.
        std::string rest = line.size() > 5 ? line.substr(5) : std::string();
        while (!rest.empty() && rest.back() == ' ') rest.pop_back();
        std::string meant = ":" + rest;
        l.Report(n, 1, "jump-without-colon",
                 "GOTO without a colon does nothing: the target is read from the first colon on" +
                     (!rest.empty() && ScriptHasLabel(l.source, meant) ? " (did you mean GOTO " + meant + "?)"
                                                                        : std::string()));
        return false;
      }
      CheckTarget(l, n, Instr(line, ':'), "the GOTO restarts the show from its first line", target);
      return true;
    }
    case kReturn: {
      std::string target = JumpTarget(line);
      if (!target.empty())
        CheckTarget(l, n, Instr(line, ':'), "the RETURN restarts the show from its first line", target);
      return false;
    }
    default:
      return false;
  }
}

void CheckBytes(Linter& l) {
  for (size_t i = 0; i < l.lines.size(); ++i) {
    int n = static_cast<int>(i) + 1;
    const std::string& raw = l.lines[i].raw;
    // Not reported when the input says its line ends are converted.
    if (l.lines[i].bareLf && !l.input.convertedLineEnds)
      l.Report(n, static_cast<int>(raw.find('\n')) + 1, "bare-lf",
               "this line ends with LF alone; the player reads on to the next CR, so the lines after it run"
               " together with it (textshow pack --crlf converts them)");
    if (static_cast<int>(raw.size()) > kMaxLine)
      l.Report(n, kMaxLine + 1, "long-line", "the line is longer than 32767 characters");
    size_t nul = raw.find('\0');
    if (nul != std::string::npos)
      l.Report(n, static_cast<int>(nul) + 1, "not-cp437", "a NUL byte: not text");
    // UTF-8 sequences of two or more bytes: the player shows each byte as
    // its own code page 437 character.
    for (size_t k = 0; k + 1 < raw.size(); ++k) {
      uint8_t b = static_cast<uint8_t>(raw[k]);
      // C2h to F4h are the bytes that can begin a UTF-8 sequence of two or more bytes; ASCII,
      // continuation bytes and the rest are passed over.
      if (b < 0xC2 || b > 0xF4) continue;
      size_t len = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // The line ends before this sequence would; a shorter one may still follow, so the search
      // goes on.
      if (k + len > raw.size()) continue;
      size_t at = 0;
      if (DecodeUtf8(std::string_view(raw).substr(k, len), at)) {
        l.Report(n, static_cast<int>(k) + 1, "not-cp437",
                 "UTF-8 text: the player shows each of its bytes as a code page 437 character");
        // One report for a line is enough, at the first sequence that decodes.
        break;
      }
    }
  }
  // This comes from the input and not from the lines, so it is reported even when no line could be
  // read; a line number of 0 is shown as 1.
  if (!l.input.encodingError.empty())
    l.Report(std::max(1, l.input.encodingErrorLine), l.input.encodingErrorColumn, "encoding",
             l.input.encodingError + ": play refuses the script (--encoding cp437 reads it byte by byte)");
}

// The lines in reading order: labels, menus, loops, commands.
void CheckLines(Linter& l) {
  for (size_t i = 0; i < l.lines.size(); ++i) {
    const std::string& raw = l.lines[i].raw;
    if (!raw.empty() && raw[0] == ':') {
      if (l.labels.count(raw))
        l.Report(static_cast<int>(i) + 1, 1, "duplicate-label",
                 "the label " + Quote(raw) + " is on line " + std::to_string(l.labels[raw]) +
                     " already; jumps to it never reach this one");
      else
        l.labels[raw] = static_cast<int>(i) + 1;
    }
  }
  bool unreachable = false;
  bool inMenu = false;  // the lines after INPUT
  bool firstIf = false;
  for (size_t i = 0; i < l.lines.size(); ++i) {
    int n = static_cast<int>(i) + 1;
    const std::string& raw = l.lines[i].raw;
    std::string folded = FoldLine(raw);
    if (inMenu) {
      // The first line after INPUT is always a choice; later ones while
      // they begin with IF as written.
      if (firstIf || StartsWith(raw, "IF")) {
        firstIf = false;
        std::string target = JumpTarget(raw);
        if (!target.empty()) CheckTarget(l, n, Instr(raw, ':'), "this choice starts the show again", target);
        if (target.empty() && raw.size() >= 4) {
          // The choice is taken, and the show reads on after this line.
          std::string word = raw.substr(raw.find_last_of(' ') + 1);
          std::string meant = ":" + word;
          l.Report(n, 1, "jump-without-colon",
                   "this IF line has no colon: choosing " + raw.substr(3, 1) +
                       " jumps nowhere, and the show goes on after the line" +
                       (!word.empty() && ScriptHasLabel(l.source, meant) ? " (did you mean " + meant + "?)"
                                                                          : std::string()));
        }
        if (i + 1 == l.lines.size())
          l.Report(n, 1, "menu-at-end", "the menu's IF lines run to the end of the script: the player stops with \"" +
                                            std::string(kInputPastEnd) + "\"");
        continue;
      }
      inMenu = false;
      // The line that ends the menu is dispatched as written.
      if (StartsWith(folded, "IF"))
        l.Report(n, 1, "unfolded-command", "IF lines are not folded: this lower-case IF ends the menu instead");
      if (folded != raw && MatchCommand(raw) < 0 && MatchCommand(folded) >= 0) {
        l.Report(n, 1, "unfolded-command",
                 "the line after a menu's IF lines is run as written, not folded: " + CommandName(MatchCommand(folded)) +
                     " in lower case does nothing");
        continue;
      }
      folded = raw;
    }
    if (folded.empty() || folded[0] == '\'') continue;
    if (folded[0] == ':') {
      unreachable = false;
      continue;
    }
    if (StartsWith(folded, "DOLOOP")) {
      // The body is recorded as written, up to an upper-case LOOP line.
      size_t k = i + 1;
      while (k < l.lines.size() && !StartsWith(l.lines[k].raw, "LOOP")) ++k;
      if (k >= l.lines.size()) {
        std::string hint;
        for (size_t j = i + 1; j < l.lines.size(); ++j)
          if (StartsWith(FoldLine(l.lines[j].raw), "LOOP")) {
            hint = " (line " + std::to_string(j + 1) + " is not seen: the recorded lines are not folded)";
            break;
          }
        l.Report(n, 1, "loop-unclosed",
                 "no LOOP line ends this DOLOOP: the player stops with \"" + std::string(kInputPastEnd) + "\"" + hint);
      } else if (k - i > static_cast<size_t>(kMaxLoopBody) + 1) {
        l.Report(n, 1, "loop-too-long",
                 "the DOLOOP body has " + std::to_string(k - i - 1) + " lines; at most 19 are kept, so the player stops"
                 " with \"" + std::string(kSubscriptOutOfRange) + "\"");
      }
      // The body's lines are replayed folded: check them as commands.
      size_t end = std::min(k, l.lines.size());
      for (size_t j = i + 1; j < end; ++j) {
        std::string body = FoldLine(l.lines[j].raw);
        if (body.empty() || body[0] == '\'' || body[0] == ':') continue;
        int m = MatchCommand(body);
        if (m < 0)
          CheckUnmatched(l, static_cast<int>(j) + 1, l.lines[j].raw, body);
        else
          CheckCommand(l, static_cast<int>(j) + 1, m, body);
      }
      i = end;  // the LOOP line
      continue;
    }
    int m = MatchCommand(folded);
    if (m < 0) {
      if (StartsWith(folded, "IF "))
        l.Report(n, 1, "stray-if", "an IF line that no INPUT reads does nothing");
      else if (StartsWith(folded, "LOOP"))
        l.Report(n, 1, "stray-loop", "a LOOP line outside a DOLOOP block does nothing");
      else
        CheckUnmatched(l, n, raw, folded);
      continue;
    }
    if (unreachable) {
      l.Report(n, 1, "unreachable", "no line leads here: the line before jumps or stops, and no label starts a page here");
      unreachable = false;
    }
    if (CheckCommand(l, n, m, folded)) unreachable = true;
    if (m == kInput) {
      inMenu = true;
      firstIf = true;
      if (i + 1 == l.lines.size())
        l.Report(n, 1, "menu-at-end", "INPUT is the last line: the player stops with \"" +
                                          std::string(kInputPastEnd) + "\"");
    }
  }
}

}  // namespace

const std::vector<LintRule>& LintRules() { return kRules; }

const char* LintSeverityName(LintSeverity s) {
  switch (s) {
    case LintSeverity::Error:
      return "error";
    case LintSeverity::Warning:
      return "warning";
    case LintSeverity::Note:
      return "note";
  }
  // Reached only by a value that is none of the three severities.
  return "note";
}

std::vector<LintDiagnostic> LintScript(const LintInput& input) {
  // The braces follow the order of Linter's members; false is libraryOpened.
  Linter l{input, Machine{}, {}, {}, {}, {}, false, {}, {}};
  l.machine.frontend->kind = FrontendKind::Headless;
  // ReadDosFile works on the machine while ResolveDosPath gets the input's files, so both must
  // hold the same view, or the name in a note could belong to a different file.
  l.machine.files = input.files;
  // Must come first: it fills the lines both checks walk and opens the source in which CheckTarget
  // searches for labels.
  ReadLines(l);
  CheckBytes(l);
  CheckLines(l);
  // Findings from the bytes and from the commands are made in separate passes, so they are merged
  // by place here. The sort is stable, so at the same line and column those from the bytes stay in
  // front.
  std::stable_sort(l.out.begin(), l.out.end(), [](const LintDiagnostic& a, const LintDiagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return l.out;
}

}  // namespace textshow
