// The listing of the command line's definitions: written from CLI11's
// parsers, read back by the generators of the manual and the completions.
#include "app/cli_listing.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace textshow {

namespace {

// Tabs and line breaks separate the listing's fields and lines; inside a
// field they become blanks.
std::string Field(std::string_view text) {
  // Works on a copy of the same length, so "a\tb" comes out as "a b" and no text can add a field
  // or a line to the listing.
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// Empty parts are kept: "a\t\tb" gives three parts, and empty text gives one empty part. The
// result therefore has at least one element, which is why callers may read element 0 without a
// check.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

// CLI11 gives an option's type name followed by the descriptions of its
// checks, each after a colon: "TEXT:{truecolor,256,16}", "INT:NONNEGATIVE".
// The value name is the part before the first colon; a check written as a
// set in braces gives the option's choices.
void SplitTypeName(const std::string& typeName, std::string& valueName, std::vector<std::string>& choices) {
  std::vector<std::string> parts = Split(typeName, ':');
  // For "TEXT:{truecolor,256,16}" this is "TEXT", and the loop below turns the second part into
  // three choices. "INT:NONNEGATIVE" has no braces, so its choices stay empty.
  valueName = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.size() >= 2 && p.front() == '{' && p.back() == '}') choices = Split(std::string_view(p).substr(1, p.size() - 2), ',');
  }
}

}  // namespace

std::string CliListingSubcommand(std::string_view name, std::string_view synopsis, std::string_view summary,
                                 bool isDefault) {
  // The tab before the last field is written even when the subcommand is not the default: the
  // reader wants five fields, and a trailing tab still yields an empty fifth one.
  return "subcommand\t" + Field(name) + "\t" + Field(synopsis) + "\t" + Field(summary) + "\t" +
         (isDefault ? "default" : "") + "\n";
}

// Must follow the line of the subcommand that forwards, since the reader attaches it to the latest
// subcommand read. With nothing refused, the third field is empty but present.
std::string CliListingForward(std::string_view target, const std::vector<std::string>& refused) {
  return "forward\t" + Field(target) + "\t" + Join(refused, ',') + "\n";
}

std::string CliListing(const CLI::App& app) {
  std::string out;
  for (const CLI::Option* o : app.get_options()) {
    if (o->get_group().empty()) continue;  // hidden
    std::vector<std::string> names;
    if (o->nonpositional()) {
      // Short names go before long ones, so the last name is a long one whenever the option has
      // any; AcceptedOptions compares by that last name.
      for (const std::string& s : o->get_snames()) names.push_back("-" + s);
      for (const std::string& l : o->get_lnames()) names.push_back("--" + l);
    } else {
      names.push_back(o->get_name(true));
    }
    bool flag = o->nonpositional() && o->get_type_size() == 0;
    std::string valueName;
    std::vector<std::string> choices;
    // Leaving the value name empty for a flag is what tells the completion writers that no value
    // follows.
    if (!flag) SplitTypeName(o->get_type_name(), valueName, choices);
    std::string marks;
    if (!o->nonpositional()) marks += 'p';
    if (o->get_required()) marks += 'r';
    if (o->get_items_expected_max() > 1 || o->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll)
      marks += 'm';
    // The order of these six fields is a contract with ReadCliListing, which picks them by index;
    // change both together.
    out += "option\t" + Join(names, ',') + "\t" + Field(valueName) + "\t" + Join(choices, '|') + "\t" + marks + "\t" +
           Field(o->get_description()) + "\n";
  }
  return out;
}

// Relies on line order: forward and option lines belong to the last subcommand line before them,
// and are skipped if there is none. Lines with too few fields are skipped too, as is the empty
// piece after the final line break.
std::vector<CliSubcommandInfo> ReadCliListing(std::string_view text) {
  std::vector<CliSubcommandInfo> all;
  for (const std::string& line : Split(text, '\n')) {
    std::vector<std::string> f = Split(line, '\t');
    if (f[0] == "subcommand" && f.size() >= 5) {
      CliSubcommandInfo s;
      s.name = f[1];
      s.synopsis = f[2];
      s.summary = f[3];
      s.isDefault = f[4] == "default";
      all.push_back(s);
    } else if (f[0] == "forward" && f.size() >= 3 && !all.empty()) {
      all.back().forwardsTo = f[1];
      // Splitting an empty field would give one empty name instead of an empty list, hence the
      // test; the choices below need it for the same reason.
      if (!f[2].empty()) all.back().refused = Split(f[2], ',');
    } else if (f[0] == "option" && f.size() >= 6 && !all.empty()) {
      CliOptionInfo o;
      o.names = Split(f[1], ',');
      o.valueName = f[2];
      if (!f[3].empty()) o.choices = Split(f[3], '|');
      o.positional = f[4].find('p') != std::string::npos;
      o.required = f[4].find('r') != std::string::npos;
      o.repeatable = f[4].find('m') != std::string::npos;
      o.description = f[5];
      all.back().options.push_back(o);
    }
  }
  return all;
}

// Puts the subcommand's own options first, then those of the target it forwards to. Only one step
// is followed: a target's own forwarding is not looked at.
std::vector<CliOptionInfo> AcceptedOptions(const std::vector<CliSubcommandInfo>& all, const CliSubcommandInfo& s) {
  std::vector<CliOptionInfo> out;
  auto known = [&out](const std::string& name) {
    for (const CliOptionInfo& o : out)
      if (std::find(o.names.begin(), o.names.end(), name) != o.names.end()) return true;
    return false;
  };
  for (const CliOptionInfo& o : s.options)
    if (!o.positional) out.push_back(o);
  if (s.forwardsTo.empty()) return out;
  for (const CliSubcommandInfo& t : all) {
    if (t.name != s.forwardsTo) continue;
    for (const CliOptionInfo& o : t.options) {
      // An option already in the result wins, so a subcommand's own definition hides the target's
      // option of the same name.
      if (o.positional || known(o.names.back())) continue;
      bool refused = false;
      // One refused name drops the whole option: refusing "--output" also removes its "-o".
      for (const std::string& n : o.names)
        refused = refused || std::find(s.refused.begin(), s.refused.end(), n) != s.refused.end();
      if (!refused) out.push_back(o);
    }
  }
  return out;
}

}  // namespace textshow
