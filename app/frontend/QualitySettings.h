#pragma once

namespace tapstop::frontend {

// What the renderer does at a quality level (Time::qualityLevel, read every frame):
// 0 draws the world at half resolution with no shadows and half the particles; 1 full
// resolution; 2 to 4 add the shadows; 5 and above add 4x multisampling.
struct QualitySettings {
    float resolutionScale = 1.0f;
    bool shadows = true;
    bool allParticles = true;
    int samples = 0;

    static QualitySettings forLevel(int level) {
        QualitySettings q;
        q.resolutionScale = level <= 0 ? 0.5f : 1.0f;
        q.shadows = level >= 2;
        q.allParticles = level >= 1;
        q.samples = level >= 5 ? 4 : 0;
        return q;
    }
};

} // namespace tapstop::frontend
