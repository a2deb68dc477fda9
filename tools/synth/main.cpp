/*
 * Command-line driver that runs a fixed list of clip makers and saves each result as a WAV named
 * after the clip. Exit status is 2 for bad usage and 1 when the folder or a clip fails, with the
 * reason on stderr.
 */
#include "Clips.h"
#include "Music.h"
#include "WavWriter.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <system_error>
#include <vector>

// Writes every game sound into the folder given on the command line. Quiet on success, since it
// runs in every fresh build.
int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::cerr << "usage: tapstop_synth OUTDIR\n";
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    if (error || !std::filesystem::is_directory(outDir)) {
        std::cerr << "tapstop_synth: cannot create sound folder '" << outDir.string() << "': "
                  << (error ? error.message() : "something else of that name is in the way")
                  << '\n';
        return 1;
    }

    // The uniform signature lets plain functions sit beside lambdas that bind a name and two
    // numbers.
    const std::vector<std::function<Clip()>> makers{
        makeBraking,
        makeCrash,
        [] { return makeBeep("beep1", 400.0, 500.0); },
        [] { return makeBeep("beep2", 330.0, 415.0); },
        makeSiren,
        makeNotify,
        makeRailwayBell,
        makeCrossingBell,
        makeCluck,
        makeChickenRun,
        makeDeathPuff,
        makeMusic,
    };
    try {
        // Clips are made and written one at a time, so only one is held here. The first exception
        // ends the run, leaving earlier files in place.
        for (const auto& make : makers) {
            const Clip clip = make();
            writeWav(outDir / (clip.name + ".wav"), clip);
        }
    } catch (const std::exception& e) {
        std::cerr << "tapstop_synth: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
