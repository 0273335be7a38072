// Shell completions for bash, zsh and fish, written from the command
// line's live definitions: the subcommands, each one's options, the
// values an option takes (its choices, files or folders), and the files
// and help topics of the positional arguments.
#pragma once

#include <string>
#include <vector>

#include "app/cli_listing.h"

namespace textshow {

// What the word after an option completes to.
enum class ValueKind { None, Choices, Files, Folders, Nothing };

// None for a flag; the choices when the option has a set of them; folders
// for a value named DIR; nothing for numbers, lists and other words that
// no file names; files otherwise.
ValueKind OptionValueKind(const CliOptionInfo& o);

// The scripts. `helpTopics` are what `textshow help` completes to.
std::string BashCompletion(const std::vector<CliSubcommandInfo>& cli, const std::vector<std::string>& helpTopics);
std::string ZshCompletion(const std::vector<CliSubcommandInfo>& cli, const std::vector<std::string>& helpTopics);
std::string FishCompletion(const std::vector<CliSubcommandInfo>& cli, const std::vector<std::string>& helpTopics);

}  // namespace textshow
