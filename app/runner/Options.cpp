/*
 * Turns command-line words into an Options value by way of one table of rows, where a row holds an
 * option's name, its value label, its help and a function that checks and stores the value. Both
 * public parsers run parseRows, which finds the row, fetches the value and calls that function;
 * the first non-empty message ends the parse. parseOptions then uses the set of names given to
 * refuse options that clash, which a row's function cannot see. The help text is made from the
 * same table, so its wording and order follow the rows.
 */
#include "runner/Options.h"

#include "levels/DailyChallenge.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>

namespace tapstop {

namespace {
// The whole text must be consumed, so "5s" fails although from_chars reads the 5. from_chars also
// reads "inf" and "nan", which isfinite then refuses. It ignores the locale: the decimal mark is a
// point everywhere.
bool parseDouble(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}
// Scene names end up in JSON (trace, report), which holds UTF-8 only.
bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // The cast matters where char is signed: a byte of 0x80 or more would turn negative and
        // the shifts below would give wrong lengths.
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte in lead position matches no case and gets 0, which is refused.
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xE  ? 3
                                   : (c >> 3) == 0x1E ? 4
                                                      : 0;
        if (length == 0 || i + length > s.size())
            return false;
        // The mask drops the length bits of the lead byte. For C3 A9 it is 0x7F >> 2 = 0x1F,
        // leaving 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
        std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next >> 6) != 0x2)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are not UTF-8 either.
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must
        // reach, so it is refused as overlong.
        if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}
// Refuses trailing characters, numbers beyond I's range and, for an unsigned I, a minus sign.
// `out` may change even on failure: "12x" stores 12 and returns false.
template <class I> bool parseInt(const std::string& s, I& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// The kinds of value an option takes, each with its check.
using Apply = std::function<std::string(const std::string&, Options&)>;

// Ignores the value, which parseRows leaves empty for a row without a value label. The member
// pointer lets one row write into whichever Options is being filled.
Apply flag(bool Options::*field) {
    return [field](const std::string&, Options& o) {
        o.*field = true;
        return std::string();
    };
}

// Takes the value unchecked; parseRows has already refused an empty one.
Apply text(std::string Options::*field) {
    return [field](const std::string& v, Options& o) {
        o.*field = v;
        return std::string();
    };
}

Apply utf8Name(const char* name, std::string Options::*field) {
    return [name, field](const std::string& v, Options& o) {
        if (!validUtf8(v))
            return "option " + std::string(name) + " takes a name in UTF-8";
        o.*field = v;
        return std::string();
    };
}

// Both ends are accepted: 0 and 86400 pass, 86400.5 does not. The number goes into a local first,
// so a refused value leaves the field as it was.
Apply seconds(const char* name, double Options::*field) {
    return [name, field](const std::string& v, Options& o) {
        double d = 0;
        if (!parseDouble(v, d) || d < 0)
            return "option " + std::string(name) + " takes a number of seconds, not '" + v + "'";
        if (d > kMaxSeconds)
            return "option " + std::string(name) + " takes at most " +
                   std::to_string(static_cast<int>(kMaxSeconds)) + " seconds, not '" + v + "'";
        o.*field = d;
        return std::string();
    };
}

// `name` is kept as a pointer, so it must outlive the row; the string literals in optionRows() do.
Apply wholeNumber(const char* name, std::uint64_t Options::*field) {
    return [name, field](const std::string& v, Options& o) {
        if (!parseInt(v, o.*field))
            return "option " + std::string(name) + " takes a whole number, not '" + v + "'";
        return std::string();
    };
}

std::string takeSize(const std::string& v, Options& o) {
    // Splits at the first 'x': "1280x720" gives "1280" and "720", while "1280x720x2" fails because
    // "720x2" is not wholly a number. The range tests come last, once both sides have been parsed.
    const auto x = v.find('x');
    if (x == std::string::npos || !parseInt(v.substr(0, x), o.width) ||
        !parseInt(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 16384 ||
        o.height > 16384)
        return "option --size takes WIDTHxHEIGHT in pixels (64 to 16384), not '" + v + "'";
    return {};
}

// Sets the seed along with the date. parseOptions refuses --seed beside --daily, so neither can
// overwrite the other whatever their order; seedGiven stays false for a daily run.
std::string takeDaily(const std::string& v, Options& o) {
    const std::optional<std::string> date = DailyChallenge::parseDate(v);
    if (!date)
        return "option --daily takes a date YYYY-MM-DD (1970 or later), not '" + v + "'";
    o.daily = *date;
    o.seed = DailyChallenge::seedOf(o.daily);
    return {};
}

// "-h" yields the --help row, so "-h --help" counts as the same option given twice. The pointer
// stays valid because the table is a static that does not change.
const OptionRow* rowNamed(const std::string& name) {
    for (const OptionRow& row : optionRows())
        if (name == row.name || (name == "-h" && std::string(row.name) == "--help"))
            return &row;
    return nullptr;
}

bool wanted(const std::vector<std::string>& names, const char* name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// Reads every argument that is one of the `names` rows (all rows when empty) into `o`; others
// go to `positional` when it is given, else they are an unknown option.
bool parseRows(const std::vector<std::string>& args, const std::vector<std::string>& names,
               Options& o, std::vector<std::string>* positional, std::set<std::string>& given,
               std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRow* row = rowNamed(a);
        // A row that exists but is not among `names` is handled like an unknown word, so a tool
        // does not silently accept an option it has no use for.
        if (!row || !wanted(names, row->name)) {
            // Anything that starts with '-' is refused even when positional arguments are allowed,
            // so a mistyped option is not mistaken for a file name.
            if (positional && (a.empty() || a[0] != '-')) {
                positional->push_back(a);
                continue;
            }
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
        // The last of two values silently winning hides a mistake in a script.
        if (!given.insert(row->name).second) {
            error = "option " + std::string(row->name) + " is given twice";
            return false;
        }
        std::string value;
        // The value label doubles as the mark that a value follows; a new option that takes one
        // needs a label that is not empty.
        if (*row->value) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            // The next argument is taken as it stands, even if it looks like an option: "--scene
            // --report" asks for a scene called "--report". Moving `i` on keeps the loop from
            // reading it again.
            value = args[++i];
            if (value.empty()) {
                error = "option " + a + " needs a value, not an empty one";
                return false;
            }
        }
        // An empty message means success, so this also clears whatever `error` held before.
        error = row->apply(value, o);
        if (!error.empty())
            return false;
    }
    return true;
}
} // namespace

// Built on the first call, so there is no dependence on the order in which globals are set up.
// parseOptions and rowNamed refer to some rows by their literal names: renaming a row means
// changing those too, or its checks stop matching.
const std::vector<OptionRow>& optionRows() {
    static const std::vector<OptionRow> rows = {
        {"--headless", "", "run without a window or audio device, 1/30 s of stepped time per frame",
         flag(&Options::headless)},
        {"--scene", "NAME", "start in this scene (default: the main menu)",
         utf8Name("--scene", &Options::scene)},
        {"--seconds", "S", "real seconds to run (headless default 60; window: until closed)",
         seconds("--seconds", &Options::seconds)},
        {"--seed", "N",
         "seed of the random source (headless default 1; a window draws a fresh one)",
         wholeNumber("--seed", &Options::seed)},
        {"--data-dir", "DIR", "folder for preferences and local scores", text(&Options::dataDir)},
        {"--taps", "FILE",
         "scripted touches, lines \"T X Y\": a tap at pixel (X, Y) after T seconds,\n"
         "counted from the bottom left (a screenshot counts from the top)",
         text(&Options::tapsFile)},
        {"--autoplay", "", "a player that taps to avoid crashes", flag(&Options::autoplay)},
        {"--trace", "FILE", "write game events as JSON lines", text(&Options::traceFile)},
        {"--report", "", "print a JSON summary on stdout at exit", flag(&Options::report)},
        {"--screenshot", "FILE", "write the window's picture as PNG (with --at) and exit",
         text(&Options::screenshotFile)},
        {"--at", "S", "seconds of real time before the screenshot (default 1)",
         seconds("--at", &Options::screenshotAt)},
        {"--size", "WxH", "window or screen size in pixels (default 1280x720)", takeSize},
        {"--fullscreen", "", "start in full screen (F11 toggles)", flag(&Options::fullscreen)},
        {"--replay", "FILE", "play a recorded run again (saved in the data folder's replays/)",
         text(&Options::replayFile)},
        {"--debug", "", "debug mode: offers the debug panel and, in the menu, unlocks all levels",
         flag(&Options::debug)},
        {"--check-level", "FILE",
         "check a level file (docs/levels.md) and list its problems; exit 0 if it loads",
         text(&Options::checkLevelFile)},
        {"--new-level", "NAME",
         "write a starting level to edit, levels/NAME.json in the data folder",
         text(&Options::newLevelName)},
        {"--daily", "YYYY-MM-DD", "play that day's daily challenge: its level and seed", takeDaily},
        {"--help", "", "this text", flag(&Options::help)},
    };
    return rows;
}

std::string optionLines(const std::vector<std::string>& names) {
    constexpr std::size_t kHelpColumn = 22;
    std::string out;
    for (const OptionRow& row : optionRows()) {
        if (!wanted(names, row.name))
            continue;
        std::string line = "  " + std::string(row.name) + (*row.value ? " " : "") + row.value;
        // Pads up to the help column: "  --seed N" has 10 characters and gets 12 spaces. A line
        // that already reaches the column still gets one space before its help.
        line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 1, ' ');
        // A help text of two lines goes on under its first.
        for (const char c : std::string(row.help))
            line += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
        out += line + "\n";
    }
    return out;
}

const char* usageText() {
    // Static, so the returned pointer stays valid after the call.
    static const std::string text =
        "Usage: tapstop [options]\n\nTapstop: tap the cars to stop them, tap again to let them "
        "go, and keep the crossing clear.\n\n" +
        optionLines();
    return text.c_str();
}

bool parseSomeOptions(const std::vector<std::string>& args, const std::vector<std::string>& names,
                      Options& options, std::vector<std::string>& positional, std::string& error) {
    // Starts empty on each call, so repeats are found within one argument list. The combination
    // checks of parseOptions are not made here, and on failure `options` keeps the values stored
    // before the bad argument.
    std::set<std::string> given;
    return parseRows(args, names, options, &positional, given, error);
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    std::set<std::string> given;
    // No names means all rows are taken; the null positional list makes a stray word an error.
    if (!parseRows(args, {}, o, nullptr, given, error))
        return std::nullopt;
    // Asks whether the option was typed, not whether its value differs from the default: "--size
    // 1280x720" beside --replay is refused too.
    auto has = [&given](const char* name) { return given.count(name) > 0; };
    if (has("--replay") && (has("--scene") || has("--seed") || has("--taps") || has("--autoplay") ||
                            has("--debug") || has("--size") || has("--seconds"))) {
        error = "--replay plays a recorded run: its scene, seed, size, taps, debug mode and "
                "length come from the file";
        return std::nullopt;
    }
    // A level command does that one thing: anything else given with it would be ignored.
    if ((has("--check-level") || has("--new-level")) &&
        (given.size() != (has("--data-dir") ? 2u : 1u) ||
         (has("--check-level") && has("--new-level")))) {
        error = "--check-level and --new-level take only --data-dir beside them";
        return std::nullopt;
    }
    if (has("--daily") && (has("--scene") || has("--seed") || has("--replay"))) {
        error = "--daily plays the day's challenge: its level and seed come from the date, and "
                "it does not go with --scene, --seed or --replay";
        return std::nullopt;
    }
    if (has("--at") && !has("--screenshot")) {
        error = "option --at times the screenshot: it needs --screenshot FILE";
        return std::nullopt;
    }
    // The default of one second is set here, not in Options, so that an explicit "--at 0" keeps
    // its 0.
    if (has("--screenshot") && !has("--at"))
        o.screenshotAt = 1.0;
    // The seed alone cannot tell "--seed 1" from no --seed, since 1 is also the field's default.
    o.seedGiven = has("--seed");
    return o;
}

} // namespace tapstop
