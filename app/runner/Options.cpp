#include "runner/Options.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "levels/DailyChallenge.h"

namespace tapstop {

const char* usageText() {
    return R"(Usage: tapstop [options]

Tapstop: tap the cars to stop them, tap again to let them go, and keep the crossing clear.

  --headless          run without a window or audio device, 1/30 s of stepped time per frame
  --scene NAME        start in this scene (default: the main menu)
  --seconds S         real seconds to run (headless default 60; window: until closed)
  --seed N            seed of the random source (headless default 1; a window draws a fresh one)
  --data-dir DIR      folder for preferences and local scores
  --taps FILE         scripted touches, lines "T X Y": a tap at pixel (X, Y) after T seconds,
                      counted from the bottom left (a screenshot counts from the top)
  --autoplay          a player that taps to avoid crashes
  --trace FILE        write game events as JSON lines
  --report            print a JSON summary on stdout at exit
  --screenshot FILE   write the window's picture as PNG (with --at) and exit
  --at S              seconds of real time before the screenshot (default 1)
  --size WxH          window or screen size in pixels (default 1280x720)
  --fullscreen        start in full screen (F11 toggles)
  --replay FILE       play a recorded run again (saved in the data folder's replays/)
  --daily YYYY-MM-DD  play that day's daily challenge: its level and seed
  --debug             debug mode: offers the debug panel and, in the menu, unlocks all levels
  --check-level FILE  check a level file (docs/levels.md) and list its problems; exit 0 if it loads
  --new-level NAME    write a starting level to edit, levels/NAME.json in the data folder
  --help              this text
)";
}

namespace {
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
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xE  ? 3
                                   : (c >> 3) == 0x1E ? 4
                                                      : 0;
        if (length == 0 || i + length > s.size())
            return false;
        std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next >> 6) != 0x2)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are not UTF-8 either.
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}
template <class I> bool parseInt(const std::string& s, I& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}
} // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool atGiven = false;
    bool seedGiven = false;
    bool sizeGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            if (out.empty()) {
                error = "option " + a + " needs a value, not an empty one";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--report") {
            o.report = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--scene") {
            if (!value(o.scene))
                return std::nullopt;
            if (!validUtf8(o.scene)) {
                error = "option --scene takes a name in UTF-8";
                return std::nullopt;
            }
        } else if (a == "--daily") {
            if (!value(v))
                return std::nullopt;
            std::optional<std::string> date = DailyChallenge::parseDate(v);
            if (!date) {
                error = "option --daily takes a date YYYY-MM-DD (1970 or later), not '" + v + "'";
                return std::nullopt;
            }
            o.daily = *date;
            o.seed = DailyChallenge::seedOf(o.daily);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir))
                return std::nullopt;
        } else if (a == "--taps") {
            if (!value(o.tapsFile))
                return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replayFile))
                return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.traceFile))
                return std::nullopt;
        } else if (a == "--check-level") {
            if (!value(o.checkLevelFile))
                return std::nullopt;
        } else if (a == "--new-level") {
            if (!value(o.newLevelName))
                return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile))
                return std::nullopt;
        } else if (a == "--seconds" || a == "--at") {
            if (!value(v))
                return std::nullopt;
            double d = 0;
            if (!parseDouble(v, d) || d < 0) {
                error = "option " + a + " takes a number of seconds, not '" + v + "'";
                return std::nullopt;
            }
            if (d > kMaxSeconds) {
                error = "option " + a + " takes at most " +
                        std::to_string(static_cast<int>(kMaxSeconds)) + " seconds, not '" + v + "'";
                return std::nullopt;
            }
            (a == "--seconds" ? o.seconds : o.screenshotAt) = d;
            atGiven = atGiven || a == "--at";
        } else if (a == "--seed") {
            seedGiven = true;
            if (!value(v))
                return std::nullopt;
            if (!parseInt(v, o.seed)) {
                error = "option --seed takes a whole number, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--size") {
            sizeGiven = true;
            if (!value(v))
                return std::nullopt;
            const auto x = v.find('x');
            if (x == std::string::npos || !parseInt(v.substr(0, x), o.width) ||
                !parseInt(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
                o.width > 16384 || o.height > 16384) {
                error = "option --size takes WIDTHxHEIGHT in pixels (64 to 16384), not '" + v + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    if (!o.replayFile.empty() && (!o.scene.empty() || seedGiven || !o.tapsFile.empty() ||
                                  o.autoplay || o.debug || sizeGiven)) {
        error = "--replay plays a recorded run: its scene, seed, size, taps and debug mode come "
                "from the file";
        return std::nullopt;
    }
    // A level command does that one thing: anything else given with it would be ignored.
    const std::size_t levelArgs = o.dataDir.empty() ? 2 : 4;
    if ((!o.checkLevelFile.empty() || !o.newLevelName.empty()) && args.size() != levelArgs) {
        error = "--check-level and --new-level take only --data-dir beside them";
        return std::nullopt;
    }
    if (!o.daily.empty() && (!o.scene.empty() || seedGiven || !o.replayFile.empty())) {
        error = "--daily plays the day's challenge: its level and seed come from the date, and "
                "it does not go with --scene, --seed or --replay";
        return std::nullopt;
    }
    if (!o.screenshotFile.empty() && !atGiven)
        o.screenshotAt = 1.0;
    o.seedGiven = seedGiven;
    return o;
}

} // namespace tapstop
