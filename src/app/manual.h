// The manual pages: textshow(1) from the command line's live definitions
// and the prose of docs/manual/textshow.md, textshow-script(5) from the
// reference pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/cli_listing.h"
#include "app/reference.h"

namespace textshow {

// textshow(1). The prose's first paragraph is the NAME line; its "## "
// sections follow the generated SYNOPSIS, and the section SUBCOMMANDS is
// followed by every subcommand with its options.
std::string ProgramManual(const std::vector<CliSubcommandInfo>& cli, std::string_view prose, std::string_view version);

// textshow-script(5): the language, every command, the effects, the files.
std::string ScriptManual(const std::vector<ReferencePage>& pages, std::string_view version);

}  // namespace textshow
