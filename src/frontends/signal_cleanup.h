// Files that a signal ending the program must not leave behind (the
// demo's private folder): registered while they exist, removed by the
// handlers of the signals that end the program, the terminal's included.
#pragma once

#include <string>
#include <vector>

namespace textshow {

// Registers a folder and the names of the files in it (made or still to
// be made), to be removed when a signal ends the program; one folder at a
// time (a new one replaces the last). Installs the handlers below.
void RemoveOnFatalSignal(const std::string& folder, const std::vector<std::string>& names);

// Blocks (true) or unblocks the signals the handlers take, so that a
// folder can be made and registered with no signal in between.
void HoldFatalSignals(bool hold);

// Nothing to remove any more: the handlers are taken back as well.
void ForgetFatalSignalCleanup();

// Removes what is registered; safe in a signal handler (only chmod,
// unlink and rmdir on paths prepared beforehand).
void CleanUpForFatalSignal();

// Where SIGINT, SIGTERM, SIGHUP or SIGQUIT still have their default
// action, installs a handler that cleans up and then ends the program by
// the same signal. A frontend that installs its own later (the terminal)
// cleans up in them too; SDL leaves signals that have a handler alone.
void InstallCleanupHandlers();

}  // namespace textshow
