#pragma once

#include <string>
#include <vector>

namespace tapstop {

struct Options;

// Checks the run's outputs (--trace, --screenshot) before any is opened: each goes into an
// existing folder, names no folder, and is neither one of the run's inputs (the tap script, the
// preferences store, the scene file) nor the other output. Raises platform::Error naming the file.
void checkOutputs(const Options& options, const std::vector<std::string>& inputs);

} // namespace tapstop
