// Files that a signal ending the program must not leave behind (the
// demo's private folder): registered while they exist, removed by the
// handlers of the signals that end the program, the terminal's included.
#pragma once

#include <string>
#include <vector>

namespace textshow {

// Registers a folder and the names of the files in it, to be removed
// when a signal ends the program; one folder at a time (a new one
// replaces the last).
void RemoveOnFatalSignal(const std::string& folder, const std::vector<std::string>& names);

// Nothing to remove any more: the handlers are taken back as well.
void ForgetFatalSignalCleanup();

// Removes what is registered; safe in a signal handler (only chmod,
// unlink and rmdir on paths prepared beforehand).
void CleanUpForFatalSignal();

// Where SIGINT, SIGTERM, SIGHUP or SIGQUIT still have their default
// action (no frontend took them), installs a handler that cleans up and
// then ends the program by the same signal. Called once the frontend is
// open, so that the terminal's handlers and SDL's stay as they are.
void InstallCleanupHandlers();

}  // namespace textshow
