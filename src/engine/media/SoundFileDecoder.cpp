/*
 * Turns the runs a concrete decoder reads into converted sound, looping until samples come out,
 * the input ends or an error stops it. Damaged and empty runs share one counter, which a run with
 * samples sets back to 0. Once ended_ is set, by the end or by an error, further calls read
 * nothing and return End.
 */
#include "engine/media/SoundFileDecoder.h"

namespace engine {
namespace {

constexpr int kMaxDamagedInARow = 200;

}  // namespace

MediaDecoder::Item SoundFileDecoder::next(std::uint8_t*, double&, std::vector<std::uint8_t>& samples) {
    const std::size_t had = samples.size();
    while (!ended_) {
        Format format;
        std::string why;
        switch (read(pcm_, format, why)) {
        case Read::Samples:
            if (!converter_.put(pcm_, format.frequency, format.channels, samples, why))
                return fail(why);
            // A new format comes without samples; so would a decoder that makes no progress.
            damagedInARow_ = pcm_.empty() ? damagedInARow_ + 1 : 0;
            if (damagedInARow_ > kMaxDamagedInARow)
                return fail("cannot decode: no sound comes");
            if (samples.size() > had)
                return Item::Audio;
            break;
        case Read::Damaged:
            if (++damagedInARow_ > kMaxDamagedInARow)
                return fail("cannot decode: " + why);
            break;
        case Read::Failed:
            return fail("cannot read: " + why);
        case Read::End:
            ended_ = true;
            // The converter's held tail can make this call return Audio; the call after it then
            // returns End.
            converter_.finish(samples);
            break;
        }
    }
    return samples.size() > had ? Item::Audio : Item::End;
}

MediaDecoder::Item SoundFileDecoder::fail(const std::string& why) {
    error_ = "sound " + path_ + ": " + why;
    ended_ = true;
    return Item::Error;
}

}  // namespace engine
