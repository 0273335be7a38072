// One parser that stands for a subcommand with commands of its own
// (screen convert|show, lib list|extract|build): the command word, the
// files, and the options of all its commands, taken from their
// definitions. Its help is the subcommand's --help, and its listing is what
// the manual page and the completions are made from (their generators know
// one level of subcommands).
#pragma once

#include <CLI/CLI.hpp>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace textshow {

struct CommandOverview {
  CLI::App app;
  std::string command;
  std::vector<std::string> files;
  std::deque<std::string> values;
  std::deque<bool> flags;

  // about: the help's text; commands: the command words.
  CommandOverview(const std::string& about, const std::string& name, const std::vector<std::string>& commands,
                  const std::string& commandHelp, const std::string& filesHelp);

  // Adds the options of one command's parser that are not there yet
  // (positionals are the files).
  void Add(const CLI::App& command);
};

}  // namespace textshow
