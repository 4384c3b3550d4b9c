/*
 * Writes a clip with known content, red above blue and an optional square wave, so that tests can
 * compare pixels and loudness with fixed values.
 */
#include "TestClip.h"

extern "C" {
#include <libavutil/frame.h>
}

#include "placeholders/ClipWriter.h"

namespace testing_support {
namespace {

void paint(AVFrame& frame) {
    for (int y = 0; y < frame.height; ++y) {
        bool top = y < frame.height / 2;
        for (int x = 0; x < frame.width; ++x)
            frame.data[0][y * frame.linesize[0] + x] = top ? 81 : 41;
        // Chroma planes have half the width and height, so they are filled on even rows only: row
        // 6 writes chroma row 3.
        if (y % 2 == 0)
            for (int x = 0; x < frame.width / 2; ++x) {
                frame.data[1][y / 2 * frame.linesize[1] + x] = top ? 90 : 240;
                frame.data[2][y / 2 * frame.linesize[2] + x] = top ? 240 : 110;
            }
    }
}

}  // namespace

bool writeTestClip(const std::string& path, int width, int height, int fps, double seconds, bool withSound) {
    placeholders::ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.fps = fps;
    spec.seconds = seconds;
    spec.sound = withSound;
    spec.paint = [](AVFrame& frame, int) {
        paint(frame);
        return true;
    };
    // The sign flips every 50 samples, so the peak stays 0.5.
    spec.sample = [](std::int64_t n) { return (n / 50) % 2 == 0 ? 0.5f : -0.5f; };
    return !placeholders::writeClip(path, spec);
}

}  // namespace testing_support
