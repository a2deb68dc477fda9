#include "runner/TapScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Error.h"

namespace tapstop {

std::vector<ScriptedTap> parseTapScript(const std::string& text, const std::string& name) {
    std::vector<ScriptedTap> taps;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        double t = 0;
        double x = 0;
        double y = 0;
        std::string extra;
        if (!(fields >> t >> x >> y) || (fields >> extra) || !std::isfinite(t) ||
            !std::isfinite(x) || !std::isfinite(y) || t < 0)
            throw platform::Error(name + ":" + std::to_string(number) +
                                  ": expected \"T X Y\" (seconds, pixel x, pixel y), found \"" +
                                  line + "\"");
        taps.push_back({t, {static_cast<float>(x), static_cast<float>(y)}});
    }
    std::stable_sort(taps.begin(), taps.end(),
                     [](const ScriptedTap& a, const ScriptedTap& b) { return a.time < b.time; });
    return taps;
}

std::vector<ScriptedTap> readTapScript(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw platform::Error(path + ": cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parseTapScript(buffer.str(), path);
}

} // namespace tapstop
