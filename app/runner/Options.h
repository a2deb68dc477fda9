#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tapstop {

// The longest run --seconds and --at accept: a day.
inline constexpr double kMaxSeconds = 86400.0;

// The command line of `tapstop`.
struct Options {
    bool help = false;
    bool headless = false;
    std::string scene;
    double seconds = 0.0; // 0: until the game quits (window) or 60 s (headless)
    std::uint64_t seed = 1;
    bool seedGiven = false; // --seed was on the command line
    std::string dataDir;
    std::string tapsFile;
    bool autoplay = false;
    std::string traceFile;
    bool report = false;
    std::string screenshotFile;
    double screenshotAt = 0.0;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // A recorded run to play instead of a new one.
    std::string replayFile;
    // Enters debug mode: stores "DebugDialogUnlock" before the first scene is built.
    bool debug = false;
    // A level file to check instead of a run.
    std::string checkLevelFile;
    // A starting level to write into the data folder's levels/ instead of a run.
    std::string newLevelName;
    // "YYYY-MM-DD": plays that day's challenge (its level and seed) instead of --scene.
    std::string daily;
};

// One row of the command line: the option, the value it takes ("" for a flag), its help line,
// and what checks the value and stores it, returning the problem ("" when the value is good).
// The parser and the usage text both come from these rows; a new option is a new row.
struct OptionRow {
    const char* name;
    const char* value;
    const char* help;
    std::function<std::string(const std::string& value, Options& options)> apply;
};
const std::vector<OptionRow>& optionRows();

// Parses argv; on a bad option returns nullopt and sets `error` to a message naming it. Values
// are never empty, numbers of seconds lie within 0 to kMaxSeconds, a scene name is UTF-8, no
// option is given twice, and --at comes only with --screenshot.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
// The same rows for another program's command line (tools): only the options named in `names`
// are taken, into `options` as it stands; other arguments go to `positional`. False with `error`
// set on a bad or repeated option.
bool parseSomeOptions(const std::vector<std::string>& args, const std::vector<std::string>& names,
                      Options& options, std::vector<std::string>& positional, std::string& error);
// The usage lines of the options named (all when empty), one per row.
std::string optionLines(const std::vector<std::string>& names = {});
const char* usageText();

} // namespace tapstop
