/*
 * Keeps label tables in two forms: a list of macros with their tables, in the order the macros
 * were first set, and for each label the macros that hold it. Setting a table withdraws the old
 * table's entries from the per-label lists before adding the new ones, so both forms agree and a
 * label's owner is found without walking the macros.
 */
#include "vm/LabelIndex.h"

#include <algorithm>

namespace vm {

// A macro that is set again keeps its first position, so replacing its table does not change its
// rank in owner().
void LabelIndex::set(const std::string& macro, Table table) {
    auto it = positions_.find(macro);
    if (it == positions_.end()) {
        size_t position = tables_.size();
        positions_.emplace(macro, position);
        tables_.emplace_back(macro, std::move(table));
        index(position);
        return;
    }
    size_t position = it->second;
    // Compares the shared pointers, not the contents: an equal table in a new object is indexed
    // again.
    if (tables_[position].second == table) return;
    // Must come before the assignment, since unindex reads the old table to know which labels to
    // withdraw.
    unindex(position);
    tables_[position].second = std::move(table);
    index(position);
}

void LabelIndex::clear() {
    tables_.clear();
    positions_.clear();
    holders_.clear();
}

void LabelIndex::unindex(size_t position) {
    const Table& table = tables_[position].second;
    if (!table) return;
    for (const auto& entry : *table) {
        auto h = holders_.find(entry.first);
        if (h == holders_.end()) continue;  // gone with an earlier entry of the same label
        std::erase_if(h->second, [&](const Holder& x) { return x.position == position; });
        if (h->second.empty()) holders_.erase(h);
    }
}

void LabelIndex::index(size_t position) {
    const Table& table = tables_[position].second;
    if (!table) return;
    for (const auto& [label, i] : *table) {
        auto& list = holders_[label];
        // Lists stay sorted by position, which both binary searches and owner() rely on. With
        // holders at 0 and 5, position 2 goes between them.
        auto at = std::lower_bound(list.begin(), list.end(), position,
                                   [](const Holder& x, size_t p) { return x.position < p; });
        if (at != list.end() && at->position == position) continue;  // the table's first entry wins
        list.insert(at, Holder{position, i});
    }
}

const LabelTable* LabelIndex::find(std::string_view macro) const {
    auto it = positions_.find(macro);
    return it == positions_.end() ? nullptr : tables_[it->second].second.get();
}

const int* LabelIndex::indexIn(std::string_view macro, std::string_view label) const {
    auto h = holders_.find(label);
    if (h == holders_.end()) return nullptr;
    const auto& list = h->second;
    if (list.size() <= 4) {
        for (const Holder& x : list)
            if (tables_[x.position].first == macro) return &x.index;
        return nullptr;
    }
    // A label many macros share: find the macro's place, then its holder by place.
    auto p = positions_.find(macro);
    if (p == positions_.end()) return nullptr;
    auto at = std::lower_bound(list.begin(), list.end(), p->second,
                               [](const Holder& x, size_t position) { return x.position < position; });
    return at != list.end() && at->position == p->second ? &at->index : nullptr;
}

std::optional<std::pair<std::string, int>> LabelIndex::owner(std::string_view label) const {
    auto h = holders_.find(label);
    if (h == holders_.end()) return std::nullopt;
    // front() exists because unindex erases a list once it is empty.
    const Holder& first = h->second.front();
    return std::make_pair(tables_[first.position].first, first.index);
}

}  // namespace vm
