// The program entry.
#include <unistd.h>

#include <iostream>

#include "app/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return textshow::RunTextshow(args, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
}
