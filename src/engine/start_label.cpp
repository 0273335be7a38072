// Starting a show at a page: the stop at the label and the waits answered
// on the way.
#include "engine/start_label.h"

#include <algorithm>
#include <limits>

#include "console/errors.h"
#include "console/input.h"
#include "engine/flow.h"
#include "engine/line_cut.h"
#include "engine/show.h"
#include "frontends/headless.h"
#include "frontends/page_name.h"

namespace textshow {

namespace {

// More waits than a show of hours has: a run that answers this many has
// lost its way.
constexpr size_t kMostAnswers = 1000000;

// The IF lines an INPUT menu reads: the line after it whatever it holds,
// then the lines after that while they begin with IF.
std::vector<std::string> MenuLines(Show& show) {
  std::vector<std::string> ahead = ScriptLinesAhead(show.source, 256);
  size_t n = std::min<size_t>(1, ahead.size());
  while (n < ahead.size() && StartsWith(ahead[n], "IF")) ++n;
  ahead.resize(n);
  return ahead;
}

// The menu's choice toward the label (see AnswerUnseen): the choice whose
// target is one of the label lines, else the one whose target comes
// closest before one of them. A choice that an earlier IF line with the
// same key takes first is no choice. 0 when none leads there.
char MenuChoiceToward(Show& show, const std::vector<std::string>& ifLines) {
  const LabelIndex& index = ScriptLabels(show.source);
  const std::vector<int>& goals = show.start.lines;
  std::string keysSeen;
  char best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (const std::string& line : ifLines) {
    if (line.size() < 4) continue;
    char key = line[3];
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 32);
    if (keysSeen.find(key) != std::string::npos) continue;
    keysSeen += key;
    auto found = index.first.find(JumpTarget(line));
    if (found == index.first.end()) continue;
    int target = index.labels[found->second].lineNumber;
    for (int goal : goals) {
      if (target > goal || goal - target >= bestDistance) continue;
      bestDistance = goal - target;
      best = key;
    }
  }
  return best;
}

[[noreturn]] void StartFails(Show& show, const std::string& why) {
  throw ProgramEnd{2, "--start " + show.start.name + ": " + why};
}

std::string WaitPlace(const Show& show, ViewerWaitKind kind) {
  return std::to_string(show.lineNumber) + '\n' + std::to_string(static_cast<int>(kind)) + '\n' +
         std::to_string(show.returnEnabled) + '\n' + std::to_string(show.loop.loopRepeats) + '\n' +
         std::to_string(show.loop.loopPosition) + '\n' + show.pages.currentLabel + '\n' + show.pages.previousLabel;
}

}  // namespace

bool SetStartLabel(Show& show, const std::string& name, std::string& error) {
  const LabelIndex& index = ScriptLabels(show.source);
  show.start.name = name;
  show.start.lines.clear();
  for (const LabelLine& label : index.labels)
    if (SamePage(*label.text, name)) show.start.lines.push_back(label.lineNumber);
  if (show.start.lines.empty()) {
    error = "no label line of the script is " + (name.empty() || name[0] != ':' ? ":" + name : name);
    return false;
  }
  return true;
}

bool StartLabelReached(Show& show) {
  std::vector<int>& lines = show.start.lines;
  if (lines.empty() || std::find(lines.begin(), lines.end(), show.source.lineNumber) == lines.end()) return false;
  lines.clear();
  return true;
}

bool AnswerUnseen(Show& show, ViewerWaitKind kind) {
  StartLabel& start = show.start;
  if (!start.answer) return false;
  std::string place = WaitPlace(show, kind);
  std::string where = "script line " + std::to_string(show.lineNumber) + " (" + show.lineText + ")";
  if (!start.answered.insert(place).second)
    StartFails(show, "the show comes back to " + where + " without reaching the label: it goes round in a circle");
  if (start.answered.size() > kMostAnswers)
    StartFails(show, "the show waited " + std::to_string(kMostAnswers) + " times without reaching the label");
  InputEvent key = GoOnKey(kind);
  if (kind == ViewerWaitKind::Input) {
    char choice = MenuChoiceToward(show, MenuLines(show));
    if (choice == 0) StartFails(show, "the menu at " + where + " has no choice that leads to the label");
    key.ascii = static_cast<uint8_t>(choice);
    key.scan = 0;
  }
  ApplyInput(show.machine, {key});
  return true;
}

}  // namespace textshow
