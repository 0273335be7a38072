// The one way every subcommand runs its parser.
#include "app/cli_parse.h"

#include "app/cli_listing.h"
#include "app/version.h"

namespace textshow {

std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
  if (args.size() == 1 && args[0] == kCliListingFlag) {
    out << CliListing(app);
    return 0;
  }
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << VersionText() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "textshow: " << e.what() << "\n" << "Run '" << app.get_name() << " --help' for the options.\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace textshow
