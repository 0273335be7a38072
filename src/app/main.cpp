// The program entry.
#include <unistd.h>

#include <iostream>

#include "app/cli.h"
#include "frontends/end_signal.h"

int main(int argc, char** argv) {
  // From the start: a signal that comes before a show waits (while the
  // demo's folder is written, say) is acted on at its first wait, or here
  // at the end.
  textshow::EndSignalHandlers endSignals;
  textshow::CatchEndSignals(endSignals);
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = textshow::RunTextshow(args, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
  // A run ended by a signal has closed its files and given the screen
  // back; the program now ends as that signal, so that the shell reports
  // it as usual.
  std::cout.flush();
  if (int sig = textshow::EndSignalPending()) textshow::EndAsSignal(sig);
  return status;
}
