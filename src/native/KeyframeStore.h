#pragma once
// The frame-animation store: keyframe animations, registered as their JSON text, compiled once into
// per-track, per-channel keyframe arrays that answer frame queries without reading the text again;
// and named argument values kept per node id.
//
// Channels 0-8 are numbers, 9-11 texts. At a frame, a numeric channel carries the value of the
// keyframe that sets it there; between two keyframes that set it, the value interpolated linearly;
// before its first keyframe nothing; from its last keyframe on, that keyframe's value. A text channel
// carries a value only at a keyframe that sets it. A numeric value comes with offset 0 and origin
// factor 1, so channels 0 and 1 move a node relative to where it stood when the animation started.
// A statement's `s` is read and ignored: every value is taken as written. No statement refers to the
// argument text or to the per-node values; both are accepted and kept for the callers.
//
// An unregistered name, or a track index it does not have, answers as an animation without values
// whose end frame is 0. Main thread only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/StringMap.h"

namespace native {

inline constexpr int kKeyframeChannels = 12;
inline constexpr int kFirstTextChannel = 9;
// Keyframe numbers run from 0 to this.
inline constexpr int kMaxKeyframeNumber = 1'000'000;

struct KeyframeNumber {
    double value = 0;
    double offset = 0;
    double factor = 1;
};

class KeyframeStore {
public:
    // One compiled node track.
    struct Track {
        template <class V>
        struct Key {
            int frame;
            V value;
        };
        int maxFrame = 0;  // one more than the highest keyframe number
        std::array<std::vector<Key<double>>, kFirstTextChannel> numbers;
        std::array<std::vector<Key<std::string>>, kKeyframeChannels - kFirstTextChannel> texts;
    };

    // A track at one whole frame number (which may lie outside the track). It keeps the description
    // it reads alive, so it stays valid while held even if the name is registered again.
    struct Frame {
        std::shared_ptr<const Track> track;
        int frame = 0;
    };

    using ArgumentValue = std::variant<double, std::string>;

    // Compiles the description and keeps it under its name, replacing one registered before. A text
    // that is not a well-formed description is refused with a printed line; nothing is registered.
    bool ZEK_registAnimation(std::string_view json);
    bool ZEK_isExists(std::string_view name) const;
    int ZEK_numNode(std::string_view name) const;
    int ZEK_getMaxFrame(std::string_view name, int track) const;
    Frame ZEK_getFrame(std::string_view name, int track, int frame, std::string_view nodeId,
                       std::string_view args) const;
    bool ZEK_isValue(const Frame& frame, int channel) const;
    // Nothing where the frame carries no value on the channel (or the channel is a text channel).
    std::optional<KeyframeNumber> ZEK_getNumberVal(const Frame& frame, int channel) const;
    // Null where the frame carries no text on the channel; valid while the frame is held.
    const std::string* ZEK_getStringVal(const Frame& frame, int channel) const;

    bool ZEK_registNumberValue(const std::string& nodeId, const std::string& key, double value);
    bool ZEK_registStringValue(const std::string& nodeId, const std::string& key, const std::string& value);
    void ZEK_deleteNodeValue(std::string_view nodeId);
    const ArgumentValue* nodeValue(std::string_view nodeId, std::string_view key) const;

private:
    struct Animation {
        std::vector<Track> tracks;
    };
    std::shared_ptr<const Track> track(std::string_view name, int index) const;

    base::StringMap<std::shared_ptr<const Animation>> animations_;
    base::StringMap<base::StringMap<ArgumentValue>> values_;
};

}  // namespace native
