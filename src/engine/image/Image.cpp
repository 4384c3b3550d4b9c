/*
 * Turns PNG and JPEG bytes into RGBA pixels and back, through SDL_image. Decoding is a row of
 * gates: the signature, a completeness check, the size from the header, and then the decoder
 * itself, whose surface is copied into an Image. Each gate relies on the one before it, so their
 * order matters. Encoding wraps the pixels in a surface without copying them and saves into a
 * memory buffer.
 */
#include "engine/image/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

namespace engine {
namespace {

bool looksLikePng(std::span<const uint8_t> b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}

bool looksLikeJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

// The decoders fill a cut-off file with grey and call it a success, and libpng can loop for ever
// over a damaged chunk, so a PNG must be whole chunk by chunk (lengths and CRCs) up to IEND, and a
// JPEG must end with its end-of-image marker.
bool pngChunksSound(std::span<const uint8_t> b) {
    auto be32 = [&](size_t i) { return static_cast<uint32_t>(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]; };
    // The chunks start after the 8 signature bytes. Each takes 12 bytes besides its data: length,
    // type and CRC, 4 bytes each.
    size_t i = 8;
    while (i + 12 <= b.size()) {
        uint32_t length = be32(i);
        // The loop condition keeps this subtraction from wrapping; adding 12 to a huge length
        // instead could overflow.
        if (length > b.size() - i - 12) return false;
        const uint8_t* type = b.data() + i + 4;
        // The CRC covers the type and the data but not the length, hence the 4 extra bytes.
        uLong crc = crc32(0L, type, static_cast<uInt>(length + 4));
        if (crc != be32(i + 8 + length)) return false;
        if (std::equal(type, type + 4, "IEND")) return true;
        i += 12 + length;
    }
    return false;
}

bool isComplete(std::span<const uint8_t> b) {
    if (looksLikePng(b)) return pngChunksSound(b);
    if (looksLikeJpeg(b)) {
        // An end-of-image marker near the end (some writers pad after it).
        size_t from = b.size() > 64 ? b.size() - 64 : 0;
        // Looks at the byte pairs within the last 64 bytes: for a file of 1000 bytes, from 998 and
        // 999 down to 936 and 937.
        for (size_t i = b.size() - 1; i > from; --i)
            if (b[i - 1] == 0xff && b[i] == 0xd9) return true;
        return false;
    }
    return false;
}

// Width and height from the header, read before decoding so that a damaged header cannot ask the
// decoder for gigabytes.
std::optional<std::pair<uint32_t, uint32_t>> headerSize(std::span<const uint8_t> b) {
    auto be16 = [&](size_t i) { return static_cast<uint32_t>(b[i] << 8 | b[i + 1]); };
    auto be32 = [&](size_t i) { return be16(i) << 16 | be16(i + 2); };
    if (looksLikePng(b)) {
        if (b.size() < 24) return std::nullopt;
        // The first chunk's data starts at 16, after the signature (8), length (4) and type (4),
        // and opens with width and height.
        return std::pair{be32(16), be32(20)};
    }
    if (!looksLikeJpeg(b)) return std::nullopt;
    // Starts after the two-byte start marker. The bound keeps the furthest read, b[i + 8], inside
    // the data.
    for (size_t i = 2; i + 9 < b.size();) {
        if (b[i] != 0xff) {
            ++i;  // the decoder skips stray bytes up to the next marker, and so does this walk
            continue;
        }
        uint8_t marker = b[i + 1];
        // Repeated 0xff bytes are padding before a marker, so this steps by one and looks again.
        if (marker == 0xff) {
            ++i;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // no length field
            i += 2;
            continue;
        }
        // 0xc4, 0xc8 and 0xcc lie in the range of the frame headers but are not frame headers.
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        // After marker (2), length (2) and precision (1) comes the height, then the width: ff c0
        // 00 11 08 02 d0 05 00 gives 1280 x 720.
        if (frame) return std::pair{be16(i + 7), be16(i + 5)};
        // The length counts its own two bytes but not the marker, so a length of 16 moves on by
        // 18. Even a length of 0 advances, so the walk ends.
        i += 2 + be16(i + 2);
    }
    return std::nullopt;
}

// The caller keeps ownership of s; a converted copy is freed here.
std::optional<Image> fromSurface(SDL_Surface* s, std::string& error) {
    SDL_Surface* rgba = s;
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        error = SDL_GetError();
        return std::nullopt;
    }
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < img.height; ++y) {
        // Copied row by row because the surface's pitch may be wider than its pixels, while Image
        // has no gaps.
        auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + img.width * 4, img.pixels.begin() + static_cast<size_t>(y) * img.width * 4);
    }
    SDL_UnlockSurface(rgba);
    if (rgba != s) SDL_FreeSurface(rgba);
    return img;
}

// The surface points into the image's pixels, so the image must outlive it. The const_cast is
// there for SDL's signature; the savers read the pixels.
SDL_Surface* toSurface(const Image& image) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width, image.height,
                                              32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
}

// Gives an empty vector on failure. The buffer has a fixed size, the raw pixels plus 64 KiB:
// 3,751,936 bytes for 1280 x 720.
std::vector<uint8_t> encodeWith(const Image& image, int (*save)(SDL_Surface*, SDL_RWops*, int, int), int arg) {
    std::vector<uint8_t> out;
    SDL_Surface* s = toSurface(image);
    if (!s) return out;
    std::vector<uint8_t> buf(static_cast<size_t>(image.width) * image.height * 4 + 65536);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    // The 0 leaves rw open, because its position afterwards is the number of bytes written.
    if (rw && save(s, rw, 0, arg) == 0) {
        Sint64 n = SDL_RWtell(rw);
        if (n > 0) out.assign(buf.begin(), buf.begin() + n);
    }
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

std::optional<Image> decodeImage(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no data";
        return std::nullopt;
    }
    if (!looksLikePng(bytes) && !looksLikeJpeg(bytes)) {
        error = "not a PNG or JPEG picture";
        return std::nullopt;
    }
    if (!isComplete(bytes)) {
        error = "the file is cut off or damaged";
        return std::nullopt;
    }
    auto size = headerSize(bytes);
    if (!size) {
        error = "the picture has no readable size";
        return std::nullopt;
    }
    if (size->first > kMaxImageSide || size->second > kMaxImageSide) {
        error = "the picture is too large (" + std::to_string(size->first) + " x " + std::to_string(size->second) + ")";
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = nullptr;
    if (rw) {
        s = looksLikePng(bytes) ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (!s) {
        error = IMG_GetError();
        if (error.empty()) error = "not a picture";
        return std::nullopt;
    }
    // Checked again on the decoder's own result, which need not agree with what the header walk
    // found.
    if (static_cast<uint32_t>(s->w) > kMaxImageSide || static_cast<uint32_t>(s->h) > kMaxImageSide) {
        error = "the picture is too large (" + std::to_string(s->w) + " x " + std::to_string(s->h) + ")";
        SDL_FreeSurface(s);
        return std::nullopt;
    }
    auto img = fromSurface(s, error);
    SDL_FreeSurface(s);
    return img;
}

std::optional<Image> loadImageFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeImage(bytes, error);
}

std::vector<uint8_t> encodePng(const Image& image) {
    // Gives the PNG saver, which has no quality setting, the signature encodeWith expects; without
    // captures the lambda converts to a function pointer.
    auto save = [](SDL_Surface* s, SDL_RWops* rw, int close, int) { return IMG_SavePNG_RW(s, rw, close); };
    return encodeWith(image, save, 0);
}

std::vector<uint8_t> encodeJpeg(const Image& image, int quality) {
    auto save = [](SDL_Surface* s, SDL_RWops* rw, int close, int q) { return IMG_SaveJPG_RW(s, rw, close, q); };
    return encodeWith(image, save, quality);
}

}  // namespace engine
