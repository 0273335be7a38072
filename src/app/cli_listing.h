// A machine-readable listing of the command line's definitions: the
// subcommands and, for each, its options as CLI11 holds them. The build
// prints it from the built program (textshow --cli-listing) and makes the
// manual page and the shell completions from it, so that they list exactly
// what the program accepts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace textshow {

// The hidden flag: given alone to a subcommand (or to textshow), it prints
// the listing instead of running anything. It is not an option of any
// parser and never appears in --help.
inline constexpr const char* kCliListingFlag = "--cli-listing";

// The listing line that opens a subcommand's block.
std::string CliListingSubcommand(std::string_view name, std::string_view synopsis, std::string_view summary,
                                 bool isDefault);

// The line that says a subcommand hands the arguments it does not know to
// another one (demo to play), less the options it refuses.
std::string CliListingForward(std::string_view target, const std::vector<std::string>& refused);

// One line for each visible option and positional argument of the app.
std::string CliListing(const CLI::App& app);

struct CliOptionInfo {
  std::vector<std::string> names;    // "-o", "--output"; a positional's one name ("CARRIER")
  std::string valueName;             // "FILE", "TEXT", "INT"; empty for a flag
  std::vector<std::string> choices;  // the only values the option accepts, when it has such a set
  bool positional = false;
  bool required = false;
  bool repeatable = false;  // the option may be given more than once, or takes several values
  std::string description;
};

struct CliSubcommandInfo {
  std::string name;
  std::string synopsis;
  std::string summary;
  bool isDefault = false;  // runs when the first argument names no subcommand
  std::string forwardsTo;  // the subcommand that takes the arguments this one does not know
  std::vector<std::string> refused;  // options of forwardsTo that this one refuses
  std::vector<CliOptionInfo> options;
};

// Reads a listing back; lines it does not know are skipped.
std::vector<CliSubcommandInfo> ReadCliListing(std::string_view text);

// The options a subcommand accepts, its own and the ones it hands on
// (demo: every option of play but the refused ones), positionals left out.
std::vector<CliOptionInfo> AcceptedOptions(const std::vector<CliSubcommandInfo>& all, const CliSubcommandInfo& s);

}  // namespace textshow
