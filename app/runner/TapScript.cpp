/*
 * Reads a tap script into a list of taps ordered by time. readTapScript checks the file's type and
 * size before loading it, then hands the text to parseTapScript with the path as the name for
 * error messages. The first bad line raises an error, so a script is taken whole or not at all.
 */
#include "runner/TapScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

#include "platform/core/Error.h"
#include "platform/core/RegularFile.h"

namespace tapstop {

std::vector<ScriptedTap> parseTapScript(const std::string& text, const std::string& name) {
    std::vector<ScriptedTap> taps;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number in an error matches the line in the file.
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        double t = 0;
        double x = 0;
        double y = 0;
        std::string extra;
        // Pixels are floats: a coordinate beyond a float's range would be undefined to convert.
        constexpr double kMaxPixel = std::numeric_limits<float>::max();
        // A fourth word fails the line: "1.5 200 300" passes, "1.5 200 300 4" does not. The
        // negated comparisons also reject NaN, which a plain `>` would let through.
        if (!(fields >> t >> x >> y) || (fields >> extra) || !std::isfinite(t) ||
            !(std::abs(x) <= kMaxPixel) || !(std::abs(y) <= kMaxPixel) || t < 0)
            throw platform::Error(name + ":" + std::to_string(number) +
                                  ": expected \"T X Y\" (seconds, pixel x, pixel y), found \"" +
                                  line + "\"");
        taps.push_back({t, {static_cast<float>(x), static_cast<float>(y)}});
    }
    // TouchFeeder walks the list forwards and stops at the first tap not yet due, so it must be
    // sorted; taps with equal times keep their order in the file.
    std::stable_sort(taps.begin(), taps.end(),
                     [](const ScriptedTap& a, const ScriptedTap& b) { return a.time < b.time; });
    return taps;
}

std::vector<ScriptedTap> readTapScript(const std::string& path) {
    // Looked at before opening: a device or a pipe could be read for ever.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw platform::Error(path + ": cannot be read");
    if (!S_ISREG(info.st_mode))
        throw platform::Error(path + ": not a regular file");
    if (static_cast<std::size_t>(info.st_size) > kMaxTapScriptBytes)
        throw platform::Error(path + ": larger than " + std::to_string(kMaxTapScriptBytes >> 20) +
                              " MiB, the most a tap script may hold");
    return parseTapScript(platform::readRegularFile(path, kMaxTapScriptBytes), path);
}

} // namespace tapstop
