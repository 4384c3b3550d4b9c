#pragma once
// Objects by text id, visited in registration order. Entries may be added and removed while the map
// is being visited: a removed entry is skipped at once, one added during a visit is first seen by the
// next visit. Visiting allocates nothing.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/StringMap.h"

namespace kova {

template <class T>
class IdMap {
public:
    using Ptr = std::shared_ptr<T>;

    Ptr find(std::string_view id) const {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : slots_[it->second].second;
    }
    bool contains(std::string_view id) const { return index_.find(id) != index_.end(); }

    // Replaces the object under the id in place, or appends it.
    void set(const std::string& id, Ptr value) {
        if (auto it = index_.find(id); it != index_.end()) {
            slots_[it->second].second = std::move(value);
            return;
        }
        index_.emplace(id, slots_.size());
        slots_.emplace_back(id, std::move(value));
    }

    // Removes the entry under the id; with `only`, only when it holds that object.
    bool erase(std::string_view id, const T* only = nullptr) {
        auto it = index_.find(id);
        if (it == index_.end()) return false;
        auto& slot = slots_[it->second];
        if (only && slot.second.get() != only) return false;
        slot.second.reset();
        ++holes_;
        index_.erase(it);
        compactIfIdle();
        return true;
    }

    void clear() {
        for (auto& slot : slots_)
            if (slot.second) ++holes_;
        for (auto& slot : slots_) slot.second.reset();
        index_.clear();
        compactIfIdle();
    }

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }

    // Calls f(object) for every entry present when the visit began and still present.
    template <class F>
    void forEach(F&& f) {
        ++visiting_;
        const std::size_t end = slots_.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (!slots_[i].second) continue;
            Ptr keep = slots_[i].second;
            f(keep);
        }
        --visiting_;
        compactIfIdle();
    }

    // The objects in registration order (a copy, for callers that change the map as they go).
    std::vector<Ptr> values() const {
        std::vector<Ptr> out;
        out.reserve(index_.size());
        for (const auto& slot : slots_)
            if (slot.second) out.push_back(slot.second);
        return out;
    }

    // The ids in registration order.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        out.reserve(index_.size());
        for (const auto& slot : slots_)
            if (slot.second) out.push_back(slot.first);
        return out;
    }

private:
    void compactIfIdle() {
        if (visiting_ > 0 || holes_ == 0 || holes_ * 2 < slots_.size()) return;
        std::size_t w = 0;
        for (std::size_t r = 0; r < slots_.size(); ++r) {
            if (!slots_[r].second) continue;
            if (w != r) slots_[w] = std::move(slots_[r]);
            index_.find(slots_[w].first)->second = w;
            ++w;
        }
        slots_.resize(w);
        holes_ = 0;
    }

    std::vector<std::pair<std::string, Ptr>> slots_;
    base::StringMap<std::size_t> index_;
    std::size_t holes_ = 0;
    int visiting_ = 0;
};

}  // namespace kova
