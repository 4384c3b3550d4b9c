// Picture bytes from outside through the decoder that sprites and the background loader use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gfx/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto image = engine::decodeImage({data, size}, error);
    if (image) {
        bool sane = image->width > 0 && image->height > 0 &&
                    static_cast<uint32_t>(image->width) <= engine::kMaxImageSide &&
                    static_cast<uint32_t>(image->height) <= engine::kMaxImageSide &&
                    image->pixels.size() == static_cast<size_t>(image->width) * image->height * 4;
        if (!sane) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
