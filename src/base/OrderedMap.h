/*
 * Keeps the entries in a vector for their order and maps each key to its position there for
 * lookup.
 */
#pragma once
// A name-keyed table that iterates in order of first registration, never in hash order.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/StringMap.h"

namespace base {

template <class V>
class OrderedMap {
public:
    V* find(std::string_view key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    const V* find(std::string_view key) const { return const_cast<OrderedMap*>(this)->find(key); }
    // Setting a known key replaces the value in place: after a, b, a the order is still a, b.
    // Adding a new key may move the items, so pointers from find() do not outlast it.
    void set(const std::string& key, V value) {
        if (V* v = find(key)) {
            *v = std::move(value);
            return;
        }
        index_.emplace(key, items_.size());
        items_.emplace_back(key, std::move(value));
    }
    void clear() {
        items_.clear();
        index_.clear();
    }
    size_t size() const { return items_.size(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::pair<std::string, V>> items_;
    StringMap<size_t> index_;
};

}  // namespace base
