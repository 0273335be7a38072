// The parser that stands for a subcommand's commands.
#include "app/cli_overview.h"

namespace textshow {

CommandOverview::CommandOverview(const std::string& about, const std::string& name,
                                 const std::vector<std::string>& commands, const std::string& commandHelp,
                                 const std::string& filesHelp)
    : app(about, name) {
  // The parser keeps references to this object's members, so the object must outlive its use. The
  // membership check also shows up in the type name as a set in braces, from which the listing
  // takes the command words.
  app.add_option("COMMAND", command, commandHelp)->required()->check(CLI::IsMember(commands));
  app.add_option("FILES", files, filesHelp)->type_name("FILE");
}

void CommandOverview::Add(const CLI::App& each) {
  for (const CLI::Option* o : each.get_options()) {
    std::string name = o->get_name(false, true);
    if (o->get_positional() || name.find("--help") != std::string::npos ||
        app.get_option_no_throw(o->get_name()) != nullptr)
      continue;
    if (o->get_expected_max() == 0) {
      // A deque keeps references to its elements valid as it grows at the end; the parser holds
      // one to each.
      flags.push_back(false);
      app.add_flag(name, flags.back(), o->get_description());
    } else {
      values.emplace_back();
      app.add_option(name, values.back(), o->get_description())->type_name(o->get_type_name());
    }
  }
}

}  // namespace textshow
