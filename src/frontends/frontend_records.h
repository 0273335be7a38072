// The Frontend record: which frontend runs and the state of each one. Only
// the files that open, run or read a particular frontend include it; the
// emulated PC holds the record through FrontendHandle and calls the
// interface in frontend.h.
#pragma once

#include "frontends/export/export.h"
#include "frontends/file_watch.h"
#include "frontends/frontend.h"
#include "frontends/headless.h"
#include "frontends/terminal.h"
#include "frontends/web.h"
#include "frontends/window.h"

namespace textshow {

struct Frontend {
  FrontendKind kind = FrontendKind::Headless;
  HeadlessState headless;
  ExportState exporter;
  TerminalState terminal;
  WindowState window;
  WebState web;
  // --watch (the terminal and the window): the show's files, looked at
  // in every wait.
  FileWatch watch;
};

}  // namespace textshow
