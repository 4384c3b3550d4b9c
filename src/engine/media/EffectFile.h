#pragma once
// The bytes of an effect file, read before it is decoded whole on the main thread. A file above
// kMaxEffectFileBytes is refused unread. An Ogg file is handed to the decoder only up to the end of
// its last whole page: the Vorbis reader looks for the last page from the end backwards, and over a
// damaged tail that search grows with the square of the tail's length.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The game's longest effect is 20 s: about 3.5 MB even as 16-bit stereo WAV, a fifth of that as
// MP3 or Ogg.
inline constexpr std::uintmax_t kMaxEffectFileBytes = std::uintmax_t{16} << 20;

// The file's bytes for the decoder, or nothing after setting error to a printable reason.
std::optional<std::vector<std::uint8_t>> readEffectFile(const std::string& path, std::string& error);

// How many bytes from the start the Ogg pages take, up to the end of the last page whose checksum
// holds (damaged pages between whole ones are stepped over); bytes that do not begin with a page
// are left whole.
std::size_t oggWholePagesLength(std::span<const std::uint8_t> bytes);

}  // namespace engine
