/*
 * Probes suffixes upward from a cursor that belongs to one second. next() starts at the cursor,
 * passes over ids that are taken or reserved, then reserves the one it returns. released() and
 * frameEnded() can pull the cursor back so that freed suffixes are tried again.
 */
#include "api/IdGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kova {

std::string IdGenerator::next(double now, const Taken& taken) {
    const auto second = static_cast<std::int64_t>(std::floor(now));
    if (second != second_) {
        second_ = second;
        prefix_ = "AUTO_" + std::to_string(second);
        cursor_ = -1;
    }
    for (std::int64_t k = cursor_;; ++k) {
        // For second 100 the candidates run AUTO_100, AUTO_1000, AUTO_1001, because k = -1 stands
        // for the bare prefix.
        std::string candidate = k < 0 ? prefix_ : prefix_ + std::to_string(k);
        if (taken(candidate) || reserved(candidate)) continue;
        cursor_ = k + 1;
        reserved_.push_back(candidate);
        return candidate;
    }
}

bool IdGenerator::reserved(std::string_view id) const {
    return std::find(reserved_.begin(), reserved_.end(), id) != reserved_.end();
}

void IdGenerator::registered(std::string_view id) {
    if (auto it = std::find(reserved_.begin(), reserved_.end(), id); it != reserved_.end()) reserved_.erase(it);
}

void IdGenerator::released(std::string_view id) {
    // Only ids of the current second move the cursor back.
    if (second_ < 0 || !id.starts_with(prefix_)) return;
    std::string_view rest = id.substr(prefix_.size());
    if (rest.empty()) {
        cursor_ = -1;
        return;
    }
    std::int64_t k = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), k);
    // The whole rest must parse as a number: with the cursor at 5, suffix 2 moves it to 2, while 7
    // or 2x leaves it.
    if (ec == std::errc() && end == rest.data() + rest.size() && k < cursor_) cursor_ = k;
}

void IdGenerator::frameEnded() {
    // Ids whose holders never registered may be handed out again.
    std::vector<std::string> unused = std::move(reserved_);
    // A moved-from vector may hold anything, so it is emptied before reuse.
    reserved_.clear();
    for (const auto& id : unused) released(id);
}

}  // namespace kova
