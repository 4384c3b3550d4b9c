#pragma once
// The label tables of the macros in registration order, indexed by label name. A label's owner is
// the first macro in that order whose table holds it; a macro set again keeps its place, and a
// table set again replaces the old one's labels. Every lookup is one hash probe and a scan of the
// few tables that share the label.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/StringMap.h"
#include "vm/module/Instruction.h"

namespace vm {

class LabelIndex {
public:
    using Table = std::shared_ptr<const LabelTable>;

    // A new macro goes last in the order; a known one keeps its place. A null table holds no label.
    void set(const std::string& macro, Table table);
    void clear();
    // The macro's table, or null when it has none.
    const LabelTable* find(std::string_view macro) const;
    // The label's index in the macro's own table (its first entry there), or null.
    const int* indexIn(std::string_view macro, std::string_view label) const;
    // The first macro, in registration order, whose table holds the label, and the label's index.
    std::optional<std::pair<std::string, int>> owner(std::string_view label) const;

    // (macro, table) in registration order.
    auto begin() const { return tables_.begin(); }
    auto end() const { return tables_.end(); }
    size_t size() const { return tables_.size(); }

private:
    struct Holder {
        size_t position;  // in tables_
        int index;
    };
    // The tables that hold one label, by position: the owner inline, the others only when tables share it.
    struct Holders {
        Holder first;
        std::vector<Holder> more;
        void insert(Holder h);
        bool erase(size_t position);  // true when none is left
        const Holder* at(size_t position) const;
    };
    void unindex(size_t position);
    void index(size_t position);

    std::vector<std::pair<std::string, Table>> tables_;
    base::StringMap<size_t> positions_;
    base::StringMap<Holders> holders_;  // by label
};

}  // namespace vm
