// The one way every subcommand runs its parser.
#include "app/cli_parse.h"

#include "app/cli_listing.h"
#include "app/version.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace textshow {

// Turns a subcommand's arguments into parsed options, or into text on a stream and an exit status
// when the program should stop. Parse is the entry; when CLI11 reports leftover arguments it asks
// SuggestOption, which ranks the app's long names by EditDistance. The two validators give CLI11
// an empty string for a good value and a message for a bad one. ParseDriveOptions works on values
// CLI11 has already collected, so a command calls it after Parse.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      // One row stands for the whole table: row[j] still holds the value above, row[j - 1] is
      // already this row's, and diagonal is the old row[j - 1]. "scael" against "scale" gives 2.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

namespace {

// For the first argument that looks like a long option the command does
// not have: " (did you mean --NAME?)" naming the nearest one, or "".
std::string SuggestOption(CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> names;
  for (const CLI::Option* o : app.get_options())
    for (const std::string& n : o->get_lnames()) names.push_back(n);
  for (const std::string& a : args) {
    if (a.size() < 3 || a.compare(0, 2, "--") != 0) continue;
    std::string name = a.substr(2, a.find('=') == std::string::npos ? std::string::npos : a.find('=') - 2);
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& n : names) {
      size_t d = EditDistance(name, n);
      if (best.empty() || d < bestDistance) {
        best = n;
        bestDistance = d;
      }
    }
    // Short names may be 2 edits away, longer ones a third of their length: 12 letters allow 4.
    if (!best.empty() && bestDistance <= std::max<size_t>(2, name.size() / 3))
      return " (did you mean --" + best + "?)";
    // The first unknown option decides; later ones are not looked at.
    return "";
  }
  return "";
}

}  // namespace

std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
  // Answered before the parse, which would fail here on a command with required options.
  if (args.size() == 1 && args[0] == kCliListingFlag) {
    out << CliListing(app);
    return 0;
  }
  // CLI11 takes a vector of arguments back to front, consuming it from the end.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // Help, version and leftovers all derive from ParseError, so their handlers must stand before
    // the general one.
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << VersionText() << "\n";
    return 0;
  } catch (const CLI::ExtrasError&) {
    // CLI11's own message lists them last first when the arguments come
    // as a list.
    std::vector<std::string> extra = app.remaining();
    err << "textshow: the following argument" << (extra.size() > 1 ? "s were" : " was") << " not expected:";
    for (const std::string& a : extra) err << " " << a;
    err << SuggestOption(app, args) << "\n"
        << "Run '" << app.get_name() << " --help' for the options.\n";
    return 2;
  } catch (const CLI::ParseError& e) {
    err << "textshow: " << e.what() << "\n" << "Run '" << app.get_name() << " --help' for the options.\n";
    return 2;
  }
  return std::nullopt;
}

CLI::Validator Milliseconds() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // An empty value, a sign, a point or more than 15 digits fails: "-1" and "1.5" are both
        // refused.
        bool digits = !value.empty() && value.size() <= 15 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits ? std::string() : "wants milliseconds: a whole number, 0 or more, not " + value;
      },
      "");
}

CLI::Validator PlainNumber(bool zeroAllowed) {
  return CLI::Validator(
      [zeroAllowed](std::string& value) -> std::string {
        char* end = nullptr;
        // An empty value leaves end null and so fails below; "12x" fails because end stops at the
        // x, "inf" because it is not finite.
        double v = value.empty() ? NAN : std::strtod(value.c_str(), &end);
        bool ok = end != nullptr && *end == '\0' && std::isfinite(v) && (zeroAllowed ? v >= 0 : v > 0);
        if (ok) return std::string();
        return std::string(zeroAllowed ? "wants a number, 0 or more, not " : "wants a number above 0, not ") +
               (value.empty() ? "nothing" : value);
      },
      "");
}

bool ParseDriveOptions(const std::vector<std::string>& values, std::vector<std::pair<char, std::string>>& drives,
                       std::ostream& err) {
  for (const std::string& d : values) {
    if (d.size() < 3 || !std::isalpha(static_cast<unsigned char>(d[0])) || d[1] != '=') {
      err << "textshow: --drive wants LETTER=DIR, not \"" << d << "\"\n";
      return false;
    }
    std::string folder = d.substr(2);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      err << "textshow: --drive " << d << ": " << folder
          << (std::filesystem::exists(folder, ec) ? " is not a folder\n" : " does not exist\n");
      return false;
    }
    // "c=/dos" becomes 'C' and "/dos". Pairs added before a bad value stay in drives when the
    // function returns false.
    drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(d[0]))), folder);
  }
  return true;
}

}  // namespace textshow
