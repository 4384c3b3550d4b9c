/*
 * Compiles keyframe animations from JSON into sorted key arrays and answers frame queries from
 * them by binary search. ZEK_registAnimation checks the whole description and stores the result
 * only at the end; ZEK_getFrame then pairs a track with a frame number, and the value queries work
 * on that pair without another lookup by name. Problems in a description travel as a thrown
 * Refusal, caught in ZEK_registAnimation, so they do not reach the caller as exceptions. The
 * argument values are a separate map that the animation queries do not consult.
 */
#include "native/KeyframeStore.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/Log.h"

namespace native {
namespace {

using nlohmann::json;

// Thrown from any depth of the compile helpers; why names the track, keyframe and statement,
// counted from 1, so the printed line points at the spot.
struct Refusal {
    std::string why;
};

// Accepts 3.0 as 3 but not 3.5. The range test comes before the cast, which is undefined for a
// double outside int, and is written so that NaN fails it.
std::optional<int> wholeNumber(const json& j, double lo, double hi) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    if (!(d >= lo && d <= hi) || std::floor(d) != d) return std::nullopt;
    return static_cast<int>(d);
}

// Returns a reference into object, which must outlive its use; where opens the message if the name
// is absent.
const json& member(const json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) throw Refusal{where + " has no \"" + name + "\""};
    return *it;
}

// Keys in frame order; where a frame is set twice, the later statement holds.
template <class V>
void settle(std::vector<KeyframeStore::Track::Key<V>>& keys) {
    // The sort must be stable: keys of the same frame keep their statement order, and the merge
    // below relies on that to let the last one win. Frames 10, 0, 10 become 0 and the second 10.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    std::vector<KeyframeStore::Track::Key<V>> out;
    out.reserve(keys.size());
    for (auto& k : keys) {
        if (!out.empty() && out.back().frame == k.frame) out.back() = std::move(k);
        else out.push_back(std::move(k));
    }
    keys = std::move(out);
}

// Spreads the statements of each keyframe over per-channel arrays. Any fault throws, so a
// half-filled track is dropped with the stack.
KeyframeStore::Track compileTrack(const json& node, const std::string& where) {
    KeyframeStore::Track track;
    const json& frames = member(node, "frames", where);
    if (!frames.is_array()) throw Refusal{where + ": \"frames\" is not a list"};
    for (size_t k = 0; k < frames.size(); ++k) {
        const json& key = frames[k];
        const std::string kwhere = where + " keyframe " + std::to_string(k + 1);
        if (!key.is_object()) throw Refusal{kwhere + " is not an object"};
        auto frame = wholeNumber(member(key, "frame", kwhere), 0, kMaxKeyframeNumber);
        if (!frame)
            throw Refusal{kwhere + ": \"frame\" is not a whole number from 0 to " + std::to_string(kMaxKeyframeNumber)};
        // Keyframes 0 and 30 give 31. A keyframe with no statements still counts.
        track.maxFrame = std::max(track.maxFrame, *frame + 1);
        const json& stmts = member(key, "stmts", kwhere);
        if (!stmts.is_array()) throw Refusal{kwhere + ": \"stmts\" is not a list"};
        for (size_t s = 0; s < stmts.size(); ++s) {
            const json& st = stmts[s];
            const std::string swhere = kwhere + " statement " + std::to_string(s + 1);
            if (!st.is_object()) throw Refusal{swhere + " is not an object"};
            auto channel = wholeNumber(member(st, "t", swhere), 0, kKeyframeChannels - 1);
            if (!channel) throw Refusal{swhere + ": \"t\" is not a channel from 0 to 11"};
            const bool text = *channel >= kFirstTextChannel;
            // "o" may be left out, but when present it must agree with the kind the channel number
            // implies.
            if (auto o = st.find("o"); o != st.end() && !(o->is_number() && o->get<double>() == (text ? 2 : 1)))
                throw Refusal{swhere + ": \"o\" is not " + (text ? "2 (a text)" : "1 (a number)") + " on channel " +
                              std::to_string(*channel)};
            const json& v = member(st, "v", swhere);
            if (text) {
                if (!v.is_string()) throw Refusal{swhere + ": \"v\" is not a text"};
                track.texts[*channel - kFirstTextChannel].push_back({*frame, v.get<std::string>()});
            } else {
                if (!v.is_number()) throw Refusal{swhere + ": \"v\" is not a number"};
                track.numbers[*channel].push_back({*frame, v.get<double>()});
            }
        }
    }
    // Keyframes may be listed in any order, so sorting waits until all are read; the binary
    // searches in the queries depend on it.
    for (auto& keys : track.numbers) settle(keys);
    for (auto& keys : track.texts) settle(keys);
    return track;
}

}  // namespace

bool KeyframeStore::ZEK_registAnimation(std::string_view text) {
    // With exceptions turned off, bad text yields a discarded value, which is refused below like
    // any other fault.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    try {
        if (doc.is_discarded()) throw Refusal{"not JSON text"};
        if (!doc.is_object()) throw Refusal{"not an object"};
        const json& name = member(doc, "name", "the animation");
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            throw Refusal{"\"name\" is not a text that names it"};
        const std::string& n = name.get_ref<const std::string&>();
        const json& nodes = member(doc, "nodes", n);
        if (!nodes.is_array()) throw Refusal{n + ": \"nodes\" is not a list"};

        // Tracks go in the order of their idx; a track without one counts by its place in the list.
        std::vector<std::pair<double, Track>> tracks;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const std::string where = n + " track " + std::to_string(i + 1);
            if (!nodes[i].is_object()) throw Refusal{where + " is not an object"};
            // Three tracks with idx 5, none and 1 get 5, 2 and 1, so they end up in the order
            // third, second, first. Equal numbers keep their list order because the sort is
            // stable.
            double idx = static_cast<double>(i + 1);
            if (auto it = nodes[i].find("idx"); it != nodes[i].end()) {
                if (!it->is_number()) throw Refusal{where + ": \"idx\" is not a number"};
                idx = it->get<double>();
            }
            tracks.emplace_back(idx, compileTrack(nodes[i], where));
        }
        std::stable_sort(tracks.begin(), tracks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        auto anim = std::make_shared<Animation>();
        anim->tracks.reserve(tracks.size());
        for (auto& t : tracks) anim->tracks.push_back(std::move(t.second));
        // Reached only when every track compiled, so a refused text leaves an animation already
        // registered under the name untouched. Frames handed out earlier share ownership of the
        // old one.
        animations_[n] = std::move(anim);
        return true;
    } catch (const Refusal& r) {
        base::logLine("keyframe animation refused: " + r.why);
        return false;
    }
}

std::shared_ptr<const KeyframeStore::Track> KeyframeStore::track(std::string_view name, int index) const {
    auto it = animations_.find(name);
    if (it == animations_.end() || index < 0 || index >= static_cast<int>(it->second->tracks.size())) return nullptr;
    // The pointer aims at the track but shares ownership of the whole animation, so the vector
    // holding the track lives as long as the result.
    return {it->second, &it->second->tracks[index]};
}

bool KeyframeStore::ZEK_isExists(std::string_view name) const { return animations_.find(name) != animations_.end(); }

int KeyframeStore::ZEK_numNode(std::string_view name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? 0 : static_cast<int>(it->second->tracks.size());
}

int KeyframeStore::ZEK_getMaxFrame(std::string_view name, int index) const {
    auto t = track(name, index);
    return t ? t->maxFrame : 0;
}

KeyframeStore::Frame KeyframeStore::ZEK_getFrame(std::string_view name, int index, int frame, std::string_view,
                                                 std::string_view) const {
    // An unknown name or index gives a frame with a null track, which the value queries accept and
    // answer with nothing.
    return {track(name, index), frame};
}

bool KeyframeStore::ZEK_isValue(const Frame& f, int channel) const {
    // Negative channels also take this branch and are turned down by ZEK_getNumberVal.
    if (channel < kFirstTextChannel) return ZEK_getNumberVal(f, channel).has_value();
    return ZEK_getStringVal(f, channel) != nullptr;
}

std::optional<KeyframeNumber> KeyframeStore::ZEK_getNumberVal(const Frame& f, int channel) const {
    if (!f.track || channel < 0 || channel >= kFirstTextChannel) return std::nullopt;
    const auto& keys = f.track->numbers[channel];
    // This test and the next leave only frames from the first key up to just before the last, so
    // upper_bound finds a key and there is one before it.
    if (keys.empty() || f.frame < keys.front().frame) return std::nullopt;
    if (f.frame >= keys.back().frame) return KeyframeNumber{keys.back().value, 0, 1};
    auto next = std::upper_bound(keys.begin(), keys.end(), f.frame, [](int fr, const auto& k) { return fr < k.frame; });
    auto prev = next - 1;
    if (prev->frame == f.frame) return KeyframeNumber{prev->value, 0, 1};
    // With keys 10 (value 2) and 20 (value 6), frame 15 gives t = 0.5 and the value 4. The cast
    // keeps the division from being a whole-number one, and the divisor cannot be 0 because settle
    // leaves each frame once.
    const double t = static_cast<double>(f.frame - prev->frame) / (next->frame - prev->frame);
    return KeyframeNumber{prev->value + (next->value - prev->value) * t, 0, 1};
}

const std::string* KeyframeStore::ZEK_getStringVal(const Frame& f, int channel) const {
    if (!f.track || channel < kFirstTextChannel || channel >= kKeyframeChannels) return nullptr;
    const auto& keys = f.track->texts[channel - kFirstTextChannel];
    // Finds the first key not before the frame; only an exact match counts, since texts are not
    // carried on to later frames.
    auto it = std::lower_bound(keys.begin(), keys.end(), f.frame, [](const auto& k, int fr) { return k.frame < fr; });
    if (it == keys.end() || it->frame != f.frame) return nullptr;
    return &it->value;
}

bool KeyframeStore::ZEK_registNumberValue(const std::string& nodeId, const std::string& key, double value) {
    // Creates the node's map on first use. Numbers and texts share one slot per key, so
    // registering either kind replaces the other.
    values_[nodeId][key] = value;
    return true;
}

bool KeyframeStore::ZEK_registStringValue(const std::string& nodeId, const std::string& key, const std::string& value) {
    values_[nodeId][key] = value;
    return true;
}

void KeyframeStore::ZEK_deleteNodeValue(std::string_view nodeId) {
    // A node without values is left alone.
    if (auto it = values_.find(nodeId); it != values_.end()) values_.erase(it);
}

const KeyframeStore::ArgumentValue* KeyframeStore::nodeValue(std::string_view nodeId, std::string_view key) const {
    // Looks up with find, so asking for an unknown node or key gives null and adds no entry.
    auto n = values_.find(nodeId);
    if (n == values_.end()) return nullptr;
    auto v = n->second.find(key);
    return v == n->second.end() ? nullptr : &v->second;
}

}  // namespace native
