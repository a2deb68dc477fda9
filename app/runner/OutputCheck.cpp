/*
 * Collects the output paths that were given, then compares each with the inputs and with the
 * outputs before it, and throws at the first clash.
 */
#include "runner/OutputCheck.h"

#include <filesystem>

#include "platform/core/Error.h"
#include "platform/core/OutputFile.h"
#include "runner/Options.h"

namespace tapstop {

namespace {
namespace fs = std::filesystem;

// Also true for two spellings of one path that does not exist yet.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ea;
    std::error_code eb;
    // Existing files are compared by what the paths refer to, so a link to an input counts as that
    // input.
    if (fs::exists(a, ea) && fs::exists(b, eb))
        return fs::equivalent(a, b, ea);
    const fs::path ca = fs::weakly_canonical(a, ea);
    const fs::path cb = fs::weakly_canonical(b, eb);
    // A path that cannot be resolved counts as different.
    return !ea && !eb && ca == cb;
}
} // namespace

void checkOutputs(const Options& options, const std::vector<std::string>& inputs) {
    std::vector<std::string> outputs;
    for (const std::string* o : {&options.traceFile, &options.screenshotFile})
        if (!o->empty())
            outputs.push_back(*o);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        platform::OutputFile::checkTarget(outputs[i]);
        for (const std::string& input : inputs)
            if (!input.empty() && sameFile(outputs[i], input))
                throw platform::Error(outputs[i] + ": is also an input of the run (" + input +
                                      "); an output may not overwrite it");
        // Looking only at earlier outputs tests each pair once and never compares an output with
        // itself.
        for (std::size_t k = 0; k < i; ++k)
            if (sameFile(outputs[i], outputs[k]))
                throw platform::Error(outputs[i] + ": given as two outputs of the run");
    }
}

} // namespace tapstop
