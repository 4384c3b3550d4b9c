#pragma once
// Decoded pictures in memory: 8-bit RGBA, straight alpha, top row first.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    const uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Larger pictures are refused: no texture could hold them.
inline constexpr uint32_t kMaxImageSide = 8192;

// Decodes PNG or JPEG bytes; on failure returns nothing and sets error to a printable reason.
std::optional<Image> decodeImage(std::span<const uint8_t> bytes, std::string& error);
std::optional<Image> loadImageFile(const std::string& path, std::string& error);
// The bytes of a PNG or JPEG file written from the image (for tests and screenshots); files are
// written by savePngAtLevel (PngWriter.h).
std::vector<uint8_t> encodePng(const Image& image);
std::vector<uint8_t> encodeJpeg(const Image& image, int quality);

}  // namespace engine
