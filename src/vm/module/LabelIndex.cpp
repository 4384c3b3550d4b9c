/*
 * Keeps two views of the same tables in step: the list in registration order, and for each label
 * the positions in that list whose tables hold it. A position stays fixed until everything is
 * cleared, so it serves both as a macro's identity and as its rank when a label has several
 * holders. Replacing a table first takes out the old labels and then enters the new ones, because
 * both steps walk whatever table is stored at the position.
 */
#include "vm/module/LabelIndex.h"

#include <algorithm>

namespace vm {

namespace {

template <class List>
auto byPosition(List& list, size_t position) {
    return std::lower_bound(list.begin(), list.end(), position, [](const auto& x, size_t p) { return x.position < p; });
}

}  // namespace

// Keeps `first` below every position in `more`, and `more` sorted without repeats. With first 4
// and more {7}, inserting 2 makes 2 the first and puts 4 before 7.
void LabelIndex::Holders::insert(Holder h) {
    if (h.position == first.position) return;  // a table's first entry for a label wins
    if (h.position < first.position) std::swap(h, first);
    auto at = byPosition(more, h.position);
    if (at != more.end() && at->position == h.position) return;
    more.insert(at, h);
}

// A sole holder is left in place; true tells the caller to drop the whole entry.
bool LabelIndex::Holders::erase(size_t position) {
    if (position == first.position) {
        if (more.empty()) return true;
        first = more.front();
        more.erase(more.begin());
        return false;
    }
    auto at = byPosition(more, position);
    if (at != more.end() && at->position == position) more.erase(at);
    return false;
}

const LabelIndex::Holder* LabelIndex::Holders::at(size_t position) const {
    if (position == first.position) return &first;
    auto it = byPosition(more, position);
    return it != more.end() && it->position == position ? &*it : nullptr;
}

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
    // This compares pointers, not contents: the same table object is already indexed.
    if (tables_[position].second == table) return;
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
        if (h->second.erase(position)) holders_.erase(h);
    }
}

void LabelIndex::index(size_t position) {
    const Table& table = tables_[position].second;
    if (!table) return;
    for (const auto& [label, i] : *table) {
        auto [h, added] = holders_.try_emplace(label, Holders{Holder{position, i}, {}});
        if (!added) h->second.insert(Holder{position, i});
    }
}

const LabelTable* LabelIndex::find(std::string_view macro) const {
    auto it = positions_.find(macro);
    return it == positions_.end() ? nullptr : tables_[it->second].second.get();
}

// The result points into the index itself, so a later set or clear can invalidate it.
const int* LabelIndex::indexIn(std::string_view macro, std::string_view label) const {
    auto h = holders_.find(label);
    if (h == holders_.end()) return nullptr;
    const Holders& list = h->second;
    // Trying the owner by name first spares the second hash probe when a single table holds the
    // label.
    if (tables_[list.first.position].first == macro) return &list.first.index;
    if (list.more.empty()) return nullptr;
    auto p = positions_.find(macro);
    if (p == positions_.end()) return nullptr;
    const Holder* at = list.at(p->second);
    return at ? &at->index : nullptr;
}

std::optional<std::pair<std::string, int>> LabelIndex::owner(std::string_view label) const {
    auto h = holders_.find(label);
    if (h == holders_.end()) return std::nullopt;
    const Holder& first = h->second.first;
    return std::make_pair(tables_[first.position].first, first.index);
}

}  // namespace vm
