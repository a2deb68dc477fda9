#pragma once

namespace tapstop {

struct Options;

// --check-level FILE: every problem of the level file on the standard output, one line each
// ("<file>: <JSON path>: <what to do>"); 0 when it would load, 2 otherwise.
int checkLevelCommand(const Options& options);
// --new-level NAME: writes the starting level to levels/NAME.json in the data folder, never over
// a file there; 0 when written, 2 for a bad name or a file in the way, 1 when writing fails.
int newLevelCommand(const Options& options);

} // namespace tapstop
