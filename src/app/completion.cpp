// Writing the shell completions.
#include "app/completion.h"

#include <set>

namespace textshow {

namespace {

std::string Join(const std::vector<std::string>& words, const std::string& separator) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : separator) + w;
  return out;
}

// Text inside single quotes of a shell word.
std::string SingleQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> SubcommandNames(const std::vector<CliSubcommandInfo>& cli) {
  std::vector<std::string> names;
  for (const CliSubcommandInfo& s : cli) names.push_back(s.name);
  return names;
}

const CliOptionInfo* Positional(const CliSubcommandInfo& s) {
  for (const CliOptionInfo& o : s.options)
    if (o.positional) return &o;
  return nullptr;
}

}  // namespace

ValueKind OptionValueKind(const CliOptionInfo& o) {
  if (o.valueName.empty()) return ValueKind::None;
  if (!o.choices.empty()) return ValueKind::Choices;
  const std::string& v = o.valueName;
  static const std::set<std::string> kWords = {"INT", "UINT", "FLOAT", "NUMBER", "N", "MS", "LIST", "KEYS",
                                               "LABEL", "SECONDS", "F", "TEMPLATE", "C=DIR", "LETTER=DIR"};
  if (kWords.count(v) || v.find("INT") == 0) return ValueKind::Nothing;
  if (v.find("DIR") != std::string::npos) return ValueKind::Folders;
  return ValueKind::Files;
}

std::string BashCompletion(const std::vector<CliSubcommandInfo>& cli, const std::vector<std::string>& helpTopics) {
  std::string out =
      "# bash completion for textshow, generated from the program's own option definitions; do not edit.\n"
      "_textshow() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local sub=\"\" first=2 opts=\"\"\n"
      "  case ${COMP_WORDS[1]} in\n";
  std::string defaultName;
  for (const CliSubcommandInfo& s : cli) {
    out += "    " + s.name + ") sub=" + s.name + " ;;\n";
    if (s.isDefault) defaultName = s.name;
  }
  out += "  esac\n"
         "  if [[ -z $sub ]]; then sub=" + defaultName + "; first=1; fi\n"
         "  [[ $COMP_CWORD -lt $first ]] && sub=\"\"\n"
         "  case \"$sub $prev\" in\n";
  for (const CliSubcommandInfo& s : cli) {
    for (const CliOptionInfo& o : AcceptedOptions(cli, s)) {
      ValueKind k = OptionValueKind(o);
      if (k == ValueKind::None) continue;
      std::vector<std::string> cases;
      for (const std::string& n : o.names) cases.push_back("\"" + s.name + " " + n + "\"");
      out += "    " + Join(cases, "|") + ") ";
      switch (k) {
        case ValueKind::Choices:
          out += "COMPREPLY=($(compgen -W " + SingleQuoted(Join(o.choices, " ")) + " -- \"$cur\")); return ;;\n";
          break;
        case ValueKind::Folders:
          out += "COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
          break;
        case ValueKind::Files:
          out += "COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
          break;
        default:
          out += "COMPREPLY=(); return ;;\n";
          break;
      }
    }
  }
  out += "  esac\n  case $sub in\n";
  for (const CliSubcommandInfo& s : cli) {
    std::vector<std::string> names;
    for (const CliOptionInfo& o : AcceptedOptions(cli, s)) names.insert(names.end(), o.names.begin(), o.names.end());
    out += "    " + s.name + ") opts=" + SingleQuoted(Join(names, " ")) + " ;;\n";
  }
  out += "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  COMPREPLY=()\n"
         "  if [[ $COMP_CWORD -eq 1 ]]; then\n"
         "    COMPREPLY=($(compgen -W " + SingleQuoted(Join(SubcommandNames(cli), " ")) + " -- \"$cur\"))\n"
         "  fi\n"
         "  case $sub in\n";
  for (const CliSubcommandInfo& s : cli) {
    const CliOptionInfo* p = Positional(s);
    if (!p) continue;
    if (s.name == "help") {
      out += "    help) COMPREPLY+=($(compgen -W " + SingleQuoted(Join(helpTopics, " ")) + " -- \"$cur\")) ;;\n";
    } else if (!p->choices.empty()) {
      // A first argument with choices (screen convert|show): the choices
      // until a word that is no option has been typed, files after it.
      out += "    " + s.name + ")\n"
             "      local i words=0\n"
             "      for ((i = first; i < COMP_CWORD; i++)); do [[ ${COMP_WORDS[i]} != -* ]] && words=$((words + 1)); done\n"
             "      if ((words == 0)); then COMPREPLY+=($(compgen -W " + SingleQuoted(Join(p->choices, " ")) +
             " -- \"$cur\")); else COMPREPLY+=($(compgen -f -- \"$cur\")); fi ;;\n";
    } else {
      out += "    " + s.name + ") COMPREPLY+=($(compgen -f -- \"$cur\")) ;;\n";
    }
  }
  out += "  esac\n"
         "}\n"
         "complete -o filenames -F _textshow textshow\n";
  return out;
}

namespace {

// Text inside the brackets of a zsh _arguments description.
std::string ZshDescription(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string ZshAction(const CliOptionInfo& o) {
  switch (OptionValueKind(o)) {
    case ValueKind::Choices: return "(" + Join(o.choices, " ") + ")";
    case ValueKind::Folders: return "_files -/";
    case ValueKind::Files: return "_files";
    default: return " ";
  }
}

}  // namespace

std::string ZshCompletion(const std::vector<CliSubcommandInfo>& cli, const std::vector<std::string>& helpTopics) {
  std::string out =
      "#compdef textshow\n"
      "# zsh completion for textshow, generated from the program's own option definitions; do not edit.\n"
      "_textshow() {\n"
      "  local -a subcommands\n"
      "  subcommands=(\n";
  std::string defaultName;
  for (const CliSubcommandInfo& s : cli) {
    out += "    " + SingleQuoted(s.name + ":" + ZshDescription(s.summary)) + "\n";
    if (s.isDefault) defaultName = s.name;
  }
  out += "  )\n"
         "  local sub=" + defaultName + "\n"
         "  if (( CURRENT > 2 )) && (( ${+subcommands[(r)${words[2]}:*]} )) && [[ -n ${subcommands[(r)${words[2]}:*]} ]]; then\n"
         "    sub=${words[2]}\n"
         "    shift words\n"
         "    (( CURRENT-- ))\n"
         "  elif (( CURRENT == 2 )) && [[ ${words[2]} != -* ]]; then\n"
         "    _describe -t subcommands 'textshow subcommand' subcommands\n"
         "    _files\n"
         "    return\n"
         "  fi\n"
         "  case $sub in\n";
  for (const CliSubcommandInfo& s : cli) {
    out += "    " + s.name + ")\n      _arguments -s";
    for (const CliOptionInfo& o : AcceptedOptions(cli, s)) {
      std::string spec;
      std::string names = o.names.size() == 1 ? o.names[0] : "{" + Join(o.names, ",") + "}";
      std::string exclusion = o.names.size() > 1 ? "'(" + Join(o.names, " ") + ")'" : "";
      std::string star = o.repeatable ? "'*'" : "";
      spec = (o.repeatable ? star : exclusion) + names + SingleQuoted("[" + ZshDescription(o.description) + "]" +
                                                              (o.valueName.empty() ? "" : ":" + o.valueName + ":" + ZshAction(o)));
      out += " \\\n        " + spec;
    }
    for (const CliOptionInfo& p : s.options) {
      if (!p.positional) continue;
      std::string action = s.name == "help"     ? "(" + Join(helpTopics, " ") + ")"
                           : !p.choices.empty() ? "(" + Join(p.choices, " ") + ")"
                                                : "_files";
      std::string kind = p.repeatable ? "*:" : p.required ? ":" : "::";
      out += " \\\n        " + SingleQuoted(kind + p.names[0] + ":" + action);
    }
    out += "\n      ;;\n";
  }
  out += "  esac\n"
         "}\n"
         "_textshow \"$@\"\n";
  return out;
}

std::string FishCompletion(const std::vector<CliSubcommandInfo>& cli, const std::vector<std::string>& helpTopics) {
  std::string out = "# fish completion for textshow, generated from the program's own option definitions; do not edit.\n";
  std::vector<std::string> names = SubcommandNames(cli);
  std::string all = Join(names, " ");
  for (const CliSubcommandInfo& s : cli)
    out += "complete -c textshow -n " + SingleQuoted("not __fish_seen_subcommand_from " + all) + " -a " + s.name +
           " -d " + SingleQuoted(s.summary) + "\n";
  for (const CliSubcommandInfo& s : cli) {
    std::string others;
    for (const std::string& n : names)
      if (n != s.name) others += (others.empty() ? "" : " ") + n;
    std::string condition = s.isDefault ? "not __fish_seen_subcommand_from " + others
                                        : "__fish_seen_subcommand_from " + s.name;
    std::string c = "complete -c textshow -n " + SingleQuoted(condition);
    for (const CliOptionInfo& o : AcceptedOptions(cli, s)) {
      std::string line = c;
      for (const std::string& n : o.names) line += n.size() > 2 && n[1] == '-' ? " -l " + n.substr(2) : " -s " + n.substr(1);
      switch (OptionValueKind(o)) {
        case ValueKind::None: break;
        case ValueKind::Choices: line += " -x -a " + SingleQuoted(Join(o.choices, " ")); break;
        case ValueKind::Folders: line += " -x -a '(__fish_complete_directories)'"; break;
        case ValueKind::Files: line += " -r -F"; break;
        case ValueKind::Nothing: line += " -x"; break;
      }
      out += line + " -d " + SingleQuoted(o.description) + "\n";
    }
    const CliOptionInfo* p = Positional(s);
    if (!p)
      out += c + " -f\n";
    else if (s.name == "help")
      out += c + " -f -a " + SingleQuoted(Join(helpTopics, " ")) + "\n";
    else if (!p->choices.empty())
      out += "complete -c textshow -n " +
             SingleQuoted(condition + "; and not __fish_seen_subcommand_from " + Join(p->choices, " ")) + " -f -a " +
             SingleQuoted(Join(p->choices, " ")) + "\n";
  }
  return out;
}

}  // namespace textshow
