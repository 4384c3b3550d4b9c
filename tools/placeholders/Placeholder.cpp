/*
 * Turns one media entry into a file on disk. Pictures are painted in memory, encoded and written
 * atomically; sounds, music and videos go through a ClipSpec whose callbacks supply samples and
 * frames, and the finished clip is renamed into place. A hash of the entry's path picks both the
 * default colour and the pitch, so an unchanged list gives the same looks and tones on each run.
 * Videos reuse the still picture as the background of every frame.
 */
#include "placeholders/Placeholder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "base/AtomicFile.h"
#include "placeholders/ClipWriter.h"

namespace fs = std::filesystem;

namespace placeholders {
namespace {

// The result depends only on the bytes of the text, with unsigned arithmetic that wraps at 32
// bits. std::hash makes no promise of equal values across library implementations, so colours and
// pitches could change with it.
std::uint32_t hashOf(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

// Takes a hue from 0 up to 360, with s and v from 0 to 1. Hue 120, s 0.5, v 0.85 gives c = 0.425,
// x = 0 and m = 0.425, which is (108, 217, 108).
Rgb fromHsv(double hue, double s, double v) {
    double c = v * s, hp = hue / 60, x = c * (1 - std::abs(std::fmod(hp, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (hp < 1) r = c, g = x;
    else if (hp < 2) r = x, g = c;
    else if (hp < 3) g = c, b = x;
    else if (hp < 4) g = x, b = c;
    else if (hp < 5) r = x, b = c;
    else r = c, b = x;
    auto byte = [&](double u) { return static_cast<std::uint8_t>(std::lround((u + m) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

void fillRect(engine::Image& image, int x0, int y0, int x1, int y1, Rgb c) {
    // The rectangle is half-open and cut to the image. One that ends up empty or inverted paints
    // nothing, so callers need not check small pictures.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, image.width), y1 = std::min(y1, image.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            std::uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
}

// A fortieth of the shorter side, kept from 1 to 6 pixels: 320x240 gives 6, 100x50 gives 1.
int outlineWidth(const MediaEntry& e) { return std::clamp(std::min(e.width, e.height) / 40, 1, 6); }

std::string fileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string number(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return buf;
}

// The largest size up to `largest` at which the text fits the width; 0 below the smallest readable.
int fittingSize(NameWriter& names, const std::string& text, int largest, int room) {
    // The search runs downwards, so the first size that fits is the largest. When the starting
    // size is already below 8 the loop does not run and the result is 0.
    constexpr int kSmallest = 8;
    for (int size = largest; size >= kSmallest; --size)
        if (names.width(text, size) <= room) return size;
    return 0;
}

// One small line in the top-right corner, clear of the text that screens write over their
// pictures and of the picture's left quarter: the path and size, else the file name and size, else
// the file name; nothing when none fits.
void writeLabel(engine::Image& image, const MediaEntry& e, NameWriter& names, Rgb ink) {
    constexpr int kLargest = 14;
    std::string detail = std::to_string(e.width) + "x" + std::to_string(e.height);
    if (e.kind == MediaKind::Video) detail += ", " + number(e.seconds) + " s";
    const int margin = outlineWidth(e) + 3;
    // The text ends at width - margin, so this limit keeps its start at or right of the first
    // quarter. At 256x256 the margin is 9 and the room 183, and the leftmost start is 256 - 9 -
    // 183 = 64.
    const int room = e.width * 3 / 4 - margin;
    // Low pictures get smaller text: a height of 20 with a margin of 4 allows (20 - 8) * 4 / 5 =
    // 9.
    const int largest = std::min(kLargest, (e.height - 2 * margin) * 4 / 5);
    for (const std::string& text : {e.path + "  " + detail, fileName(e.path) + "  " + detail, fileName(e.path)})
        if (int size = fittingSize(names, text, largest, room)) {
            names.draw(image, text, size, e.width - margin - names.width(text, size), margin, ink);
            return;
        }
}

fs::path partialPath(const fs::path& target) {
    return target.parent_path() /
           ("." + target.filename().string() + ".partial-" + std::to_string(::getpid()) + target.extension().string());
}

std::optional<std::string> writeClipInPlace(const fs::path& target, const ClipSpec& spec) {
    fs::path partial = partialPath(target);
    auto error = writeClip(partial.string(), spec);
    std::error_code ec;
    // The rename happens only after a complete clip, so a failed write leaves an existing target
    // untouched.
    if (!error) fs::rename(partial, target, ec);
    if (error || ec) {
        // This call overwrites ec, so the message below is chosen by error alone.
        fs::remove(partial, ec);
        return error ? error : target.string() + ": cannot be put in place";
    }
    return std::nullopt;
}

}  // namespace

Rgb fieldColour(const MediaEntry& entry) {
    // Each cast keeps the low eight bits after the shift: 0x336699 splits into 0x33, 0x66 and
    // 0x99.
    if (entry.colour)
        return {static_cast<std::uint8_t>(*entry.colour >> 16), static_cast<std::uint8_t>(*entry.colour >> 8),
                static_cast<std::uint8_t>(*entry.colour)};
    return fromHsv(hashOf(entry.path) % 360, 0.5, 0.85);
}

Rgb outlineColour(Rgb field) {
    return {static_cast<std::uint8_t>(field.r * 2 / 5), static_cast<std::uint8_t>(field.g * 2 / 5),
            static_cast<std::uint8_t>(field.b * 2 / 5)};
}

engine::Image placeholderPicture(const MediaEntry& e, NameWriter* names) {
    engine::Image image;
    image.width = e.width;
    image.height = e.height;
    image.pixels.resize(static_cast<size_t>(e.width) * e.height * 4);
    // The resize above set every byte to zero, alpha included, so the picture is already fully
    // clear.
    if (e.transparent) return image;
    const Rgb field = fieldColour(e), outline = outlineColour(field);
    const int t = outlineWidth(e);
    // The outline colour covers the whole picture first and the field is laid over it, inset by t.
    // A picture too small for an inset stays all outline.
    fillRect(image, 0, 0, e.width, e.height, outline);
    fillRect(image, t, t, e.width - t, e.height - t, field);
    // Weighted brightness on a scale up to 255000 decides between dark and light ink. A field of
    // (108, 217, 108) gives 171983, so it gets the dark one.
    const bool light = field.r * 299 + field.g * 587 + field.b * 114 > 140000;
    if (names) writeLabel(image, e, *names, light ? Rgb{20, 20, 20} : Rgb{250, 250, 250});
    return image;
}

// The value is worked out from n alone, with no state kept between calls, so samples can be asked
// for in any order.
float placeholderSample(const MediaEntry& e, std::int64_t n) {
    const double t = static_cast<double>(n) / kClipSampleRate;
    // From 0 to 11/12 of an octave, so the base tone rises by up to eleven semitones.
    const double semitone = static_cast<double>(hashOf(e.path) % 12) / 12;
    double hz, amplitude;
    if (e.kind == MediaKind::Music) {
        // Root, third, fifth and octave, a quarter second each.
        static constexpr double kSteps[] = {1.0, 1.25, 1.5, 2.0};
        // Time since the current note began. The decay restarts with each note, which falls to
        // about 0.37 of its starting level by its end.
        const double note = std::fmod(t, 0.25);
        hz = 220 * std::pow(2.0, semitone) * kSteps[static_cast<int>(t / 0.25) % 4];
        amplitude = 0.4 * std::exp(-4 * note);
    } else {
        hz = 330 * std::pow(2.0, semitone);
        amplitude = e.kind == MediaKind::Video ? 0.3 : 0.5;
    }
    // Soft edges, so that a clip starts and stops without a click.
    const double edge = std::min({1.0, t / 0.01, std::max(0.0, e.seconds - t) / 0.03});
    // The edge factor rises over the first 0.01 s and falls over the last 0.03 s: in a one-second
    // clip it is 0.5 at 0.985 s. Past the end it is 0, so extra samples are silent.
    return static_cast<float>(amplitude * edge * std::sin(2 * std::numbers::pi * hz * t));
}

std::optional<std::string> writePlaceholder(const MediaEntry& e, const std::string& root, NameWriter* names) {
    const fs::path target = fs::path(root) / e.path;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return target.parent_path().string() + ": " + ec.message();
    auto sample = [&e](std::int64_t n) { return placeholderSample(e, n); };

    if (e.kind == MediaKind::Image) {
        engine::Image picture = placeholderPicture(e, names);
        std::string ext = target.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        // The extension was lowered above, so .PNG counts as PNG too. Any other extension gets
        // JPEG data.
        std::vector<std::uint8_t> bytes = ext == ".png" ? engine::encodePng(picture) : engine::encodeJpeg(picture, 90);
        if (bytes.empty()) return target.string() + ": the picture cannot be encoded";
        return base::writeFileAtomically(target.string(),
                                         std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    ClipSpec spec;
    spec.seconds = e.seconds;
    spec.sound = true;
    spec.sample = sample;
    if (e.kind != MediaKind::Video) {
        spec.fps = 100;  // only paces the sound: its length in hundredths of a second
        return writeClipInPlace(target, spec);
    }
    const engine::Image still = placeholderPicture(e, names);
    const int frames = static_cast<int>(e.seconds * 30);
    const int t = outlineWidth(e), barHeight = std::max(2, e.height / 30);
    engine::Image frame = still;
    spec.width = e.width;
    spec.height = e.height;
    spec.fps = 30;
    spec.paint = [&](AVFrame& out, int index) {
        frame.pixels = still.pixels;
        // The bar grows with index + 1, so the last frame fills it. At 320x240 for 3 s the inner
        // width is 308 over 90 frames: frame 0 fills 3 pixels, frame 89 all 308. The max avoids
        // dividing by zero in clips shorter than one frame.
        int filled = static_cast<int>(static_cast<long>(e.width - 2 * t) * (index + 1) / std::max(1, frames));
        fillRect(frame, t, e.height - t - barHeight, t + filled, e.height - t, outlineColour(fieldColour(e)));
        return copyRgbaToFrame(frame.pixels.data(), out);
    };
    return writeClipInPlace(target, spec);
}

}  // namespace placeholders
