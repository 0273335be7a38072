// Checking a show's script: the lines read as the player reads them
// (folding, the command words in their order, the columns each command
// cuts its arguments from, the DOS name resolution of its files), and what
// the player will do differently from what the author most likely meant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow {

enum class LintSeverity : uint8_t { Error, Warning, Note };

struct LintDiagnostic {
  int line = 0;    // 1-based script line
  int column = 1;  // 1-based column (characters of the line)
  LintSeverity severity = LintSeverity::Warning;
  std::string rule;
  std::string message;
};

// One rule: its name as it is reported, its severity and what it finds.
struct LintRule {
  const char* name;
  LintSeverity severity;
  const char* summary;
};

// What the lint reads: the script's bytes as the player will read them
// (lines ended by CR, a Ctrl-Z ends the script), and the folder view the
// show's files are resolved in.
struct LintInput {
  std::vector<uint8_t> script;
  // The lines' ends were LF alone in the author's file and have been
  // turned into CR LF (a script source): bare LF is not reported.
  bool convertedLineEnds = false;
  // Set when play refuses the bare script's characters (UTF-8 that has no
  // code page 437 form): the reason, and its line and column.
  std::string encodingError;
  int encodingErrorLine = 0;
  int encodingErrorColumn = 0;
  FileSystemView files;
};

// Every rule, in the order of the report's explanation.
const std::vector<LintRule>& LintRules();

// The diagnostics of a script, in line order.
std::vector<LintDiagnostic> LintScript(const LintInput& input);

const char* LintSeverityName(LintSeverity s);

}  // namespace textshow
