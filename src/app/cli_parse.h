// Running a subcommand's CLI11 parser the same way for every subcommand:
// help and version to standard output, a bad command line to standard
// error with exit status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace textshow {

// The edit distance between two words (insertions, deletions,
// substitutions), for suggesting the option or subcommand a misspelled
// one meant.
size_t EditDistance(const std::string& a, const std::string& b);

// Runs the parse; returns an exit status when the program should stop
// (help, version, a bad command line).
std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The values of --drive (LETTER=DIR each) as drive letters in capitals and
// their folders, in the order given. False, with the message written to
// err, for a value that is not LETTER=DIR.
bool ParseDriveOptions(const std::vector<std::string>& values, std::vector<std::pair<char, std::string>>& drives,
                       std::ostream& err);

// A check for an option of milliseconds (--stop-after): a whole number, 0
// or more, answered with a plain message otherwise.
CLI::Validator Milliseconds();

// A check for a real number that must be above 0 (or, with zeroAllowed,
// 0 or more), answered with a plain message otherwise (CLI11's own range
// checks print the whole range of a double, hundreds of digits).
CLI::Validator PlainNumber(bool zeroAllowed);

}  // namespace textshow
