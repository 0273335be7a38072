// Running textshow's command line in the test process, with what it wrote
// to its two outputs kept.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"

namespace textshow::testing {

struct CliRun {
  int status = 0;
  std::string out, err;
};

// The command line run with standard output not a terminal.
inline CliRun RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CliRun r;
  r.status = RunTextshow(args, out, err, false);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace textshow::testing
