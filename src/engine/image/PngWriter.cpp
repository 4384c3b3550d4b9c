#include "engine/image/PngWriter.h"

#include <libdeflate.h>
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/AtomicFile.h"

namespace engine {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                           static_cast<uint8_t>(v)});
}

// Length, type, data and the CRC of type and data; the data is already at the end of out.
void closeChunk(std::vector<uint8_t>& out, size_t typeAt) {
    const uint32_t length = static_cast<uint32_t>(out.size() - typeAt - 4);
    out[typeAt - 4] = static_cast<uint8_t>(length >> 24);
    out[typeAt - 3] = static_cast<uint8_t>(length >> 16);
    out[typeAt - 2] = static_cast<uint8_t>(length >> 8);
    out[typeAt - 1] = static_cast<uint8_t>(length);
    put32(out, libdeflate_crc32(0, out.data() + typeAt, out.size() - typeAt));
}

size_t openChunk(std::vector<uint8_t>& out, const char* type) {
    put32(out, 0);
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    return typeAt;
}

bool opaque(const Image& image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) return false;
    return true;
}

// Rows [from, to) each as filter "Sub" (each byte less the byte one pixel to its left), which costs
// one pass and keeps flat areas as runs of zeros.
void filterRows(const Image& image, int channels, int from, int to, uint8_t* dst) {
    const size_t w = static_cast<size_t>(image.width);
    for (int y = from; y < to; ++y) {
        const uint8_t* src = image.pixels.data() + static_cast<size_t>(y) * w * 4;
        *dst++ = 1;
        uint8_t left[4] = {0, 0, 0, 0};
        for (size_t x = 0; x < w; ++x, src += 4)
            for (int c = 0; c < channels; ++c) {
                *dst++ = static_cast<uint8_t>(src[c] - left[c]);
                left[c] = src[c];
            }
    }
}

// One band of rows compressed on its own by libdeflate into a whole raw deflate stream. Every band
// but the last is then made to go on into the next: its last block loses its final mark and an
// empty stored block brings it to a byte boundary, so that the bands joined are one stream.
struct Band {
    int from = 0, to = 0;
    bool last = false;
    std::vector<uint8_t> out;
    uint32_t adler = 1;  // of the band's filtered rows
    size_t length = 0;
    bool ok = false;
};

// Where the last block of a raw deflate stream starts and how many bits of its last byte are
// padding, found by inflating it block by block; nullopt unless it is whole, exactly expected
// bytes long and nothing follows it.
struct StreamEnd {
    size_t lastBlockBit = 0;
    int paddingBits = 0;
};

std::optional<StreamEnd> findStreamEnd(const std::vector<uint8_t>& stream, size_t expected) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    std::vector<uint8_t> sink(64 * 1024);
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    StreamEnd end;  // the first block starts at bit 0
    std::optional<StreamEnd> found;
    for (;;) {
        z.next_out = sink.data();
        z.avail_out = static_cast<uInt>(sink.size());
        if (inflate(&z, Z_BLOCK) != Z_OK) break;
        if (!(z.data_type & 128)) continue;  // inside a block
        const size_t at = (stream.size() - z.avail_in) * 8 - (z.data_type & 7);
        if (!(z.data_type & 64)) {  // between blocks: the next one may be the last
            end.lastBlockBit = at;
            continue;
        }
        end.paddingBits = z.data_type & 7;
        if (z.avail_in == 0 && z.total_out == expected) found = end;
        break;
    }
    inflateEnd(&z);
    return found;
}

void compressBand(const Image& image, int channels, int level, Band& band) {
    const size_t rowBytes = static_cast<size_t>(image.width) * channels + 1;
    std::vector<uint8_t> rows(rowBytes * (band.to - band.from));
    filterRows(image, channels, band.from, band.to, rows.data());
    band.adler = libdeflate_adler32(1, rows.data(), rows.size());
    band.length = rows.size();
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor) return;
    band.out.resize(libdeflate_deflate_compress_bound(compressor, rows.size()));
    band.out.resize(
        libdeflate_deflate_compress(compressor, rows.data(), rows.size(), band.out.data(), band.out.size()));
    libdeflate_free_compressor(compressor);
    if (band.out.empty()) return;
    if (band.last) {
        band.ok = true;
        return;
    }
    const std::optional<StreamEnd> end = findStreamEnd(band.out, rows.size());
    if (!end) return;
    band.out[end->lastBlockBit / 8] &= static_cast<uint8_t>(~(1u << (end->lastBlockBit % 8)));
    band.out.back() &= static_cast<uint8_t>((1u << (8 - end->paddingBits)) - 1);
    // The stored block's three header bits go in the padding, or in a byte of their own.
    if (end->paddingBits < 3) band.out.push_back(0);
    band.out.insert(band.out.end(), {0x00, 0x00, 0xff, 0xff});
    band.ok = true;
}

// The zlib stream of the filtered rows: bands of at least 64 rows compressed side by side.
std::vector<uint8_t> compressRows(const Image& image, int channels, int level) {
    constexpr int kMaxBands = 8, kMinRows = 64;
    const int count = std::clamp(image.height / kMinRows, 1, kMaxBands);
    std::vector<Band> bands(count);
    for (int i = 0; i < count; ++i) {
        bands[i].from = image.height * i / count;
        bands[i].to = image.height * (i + 1) / count;
        bands[i].last = i == count - 1;
    }
    std::vector<std::thread> workers;
    for (int i = 1; i < count; ++i) {
        try {
            workers.emplace_back([&, i] { compressBand(image, channels, level, bands[i]); });
        } catch (const std::system_error&) {  // no thread to be had: this one does the band
            compressBand(image, channels, level, bands[i]);
        }
    }
    compressBand(image, channels, level, bands[0]);
    for (auto& t : workers) t.join();

    std::vector<uint8_t> out{0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    uLong adler = adler32(0L, nullptr, 0);
    for (const Band& band : bands) {
        if (!band.ok) return {};
        out.insert(out.end(), band.out.begin(), band.out.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
    }
    put32(out, static_cast<uint32_t>(adler));
    return out;
}

}  // namespace

std::vector<uint8_t> encodePngAtLevel(const Image& image, int level) {
    std::vector<uint8_t> out;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
        return out;
    const int channels = opaque(image) ? 3 : 4;
    const std::vector<uint8_t> stream = compressRows(image, channels, std::clamp(level, 0, 12));
    if (stream.empty()) return {};

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.assign(signature, signature + 8);
    size_t at = openChunk(out, "IHDR");
    put32(out, static_cast<uint32_t>(image.width));
    put32(out, static_cast<uint32_t>(image.height));
    out.insert(out.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
    closeChunk(out, at);
    at = openChunk(out, "IDAT");
    out.insert(out.end(), stream.begin(), stream.end());
    closeChunk(out, at);
    closeChunk(out, openChunk(out, "IEND"));
    return out;
}

bool savePngAtLevel(const Image& image, const std::string& path, int level, std::string& error) {
    const std::vector<uint8_t> bytes = encodePngAtLevel(image, level);
    if (bytes.empty()) {
        error = "the picture cannot be encoded";
        return false;
    }
    if (auto failed = base::writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        error = *failed;
        return false;
    }
    return true;
}

}  // namespace engine
