// Picture bytes from outside through the decoder that sprites and the background loader use.
// A mutated PNG almost never keeps its chunk CRCs right, and the decoder refuses it before
// decoding, so a PNG input is also tried with its chunks made sound (CRCs computed, cut after the
// last whole chunk, an IEND added when missing): mutations then reach the decoder itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/image/Image.h"

namespace {

void decode(std::span<const uint8_t> bytes) {
    std::string error;
    auto image = engine::decodeImage(bytes, error);
    if (image) {
        bool sane = image->width > 0 && image->height > 0 &&
                    static_cast<uint32_t>(image->width) <= engine::kMaxImageSide &&
                    static_cast<uint32_t>(image->height) <= engine::kMaxImageSide &&
                    image->pixels.size() == static_cast<size_t>(image->width) * image->height * 4;
        if (!sane) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
}

void appendBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The PNG with sound chunks, or nothing when the input is no PNG or is sound already.
std::vector<uint8_t> withSoundChunks(std::span<const uint8_t> b) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 8 || !std::equal(signature, signature + 8, b.begin())) return {};
    auto be32 = [&](size_t i) { return uint32_t{b[i]} << 24 | uint32_t{b[i + 1]} << 16 | uint32_t{b[i + 2]} << 8 | b[i + 3]; };
    std::vector<uint8_t> out(b.begin(), b.begin() + 8);
    bool ended = false;
    for (size_t i = 8; !ended && i + 12 <= b.size();) {
        const uint32_t length = be32(i);
        if (length > b.size() - i - 12) break;
        const uint8_t* type = b.data() + i + 4;
        out.insert(out.end(), b.begin() + static_cast<ptrdiff_t>(i), b.begin() + static_cast<ptrdiff_t>(i + 8 + length));
        appendBe32(out, static_cast<uint32_t>(crc32(0L, type, length + 4)));
        ended = std::equal(type, type + 4, "IEND");
        i += 12 + length;
    }
    if (!ended) {
        static const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
        out.insert(out.end(), iend, iend + 12);
    }
    if (std::equal(out.begin(), out.end(), b.begin(), b.end())) return {};
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decode({data, size});
    if (auto sound = withSoundChunks({data, size}); !sound.empty()) decode(sound);
    return 0;
}
