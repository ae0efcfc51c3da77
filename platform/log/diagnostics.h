// The game's own record of a run, for a player to send with a bug report: every log line in a
// file under the state folder (the last few runs kept), and a backtrace written beside it when
// the process crashes, which the next start reports.
#pragma once
#include <filesystem>
#include <string>

namespace ir {

// $XDG_STATE_HOME/ironshift, else ~/.local/state/ironshift; empty when neither is known.
std::filesystem::path defaultStateDir();

// Renames ironshift.log to ironshift.1.log and so on, dropping the oldest beyond `keep` files.
void rotateLogFiles(const std::filesystem::path& dir, int keep);

// Starts this run's log file in `dir` (rotating the older ones) and installs the crash handler
// that writes crash.txt there. Returns the text to show the player when the previous run crashed
// (the report is then renamed so it is told once), else empty. Logs a warning and keeps going
// when the folder cannot be written.
std::string startDiagnostics(const std::filesystem::path& dir, int keep = 3);

// False in sanitizer builds: their own handler reports a crash better than a backtrace does.
bool crashHandlerInstalls();

// Stops writing the log file (for tests; the executable keeps it until exit).
void stopDiagnostics();

}  // namespace ir
