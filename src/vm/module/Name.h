#pragma once
// A name an instruction holds (a variable, macro, argument, label): a pointer to the one copy of
// its text in the NameTable of the module it was read from. The table must outlive the name;
// every MacroCode keeps the table of its names.
#include <algorithm>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

class Name {
public:
    Name() : s_(&kEmpty) {}

    const std::string& str() const { return *s_; }
    operator const std::string&() const { return *s_; }
    operator std::string_view() const { return *s_; }
    bool empty() const { return s_->empty(); }
    size_t size() const { return s_->size(); }

    friend bool operator==(const Name& a, const Name& b) { return a.s_ == b.s_ || *a.s_ == *b.s_; }
    friend bool operator==(const Name& a, std::string_view b) { return *a.s_ == b; }
    friend std::string operator+(const Name& a, std::string_view b) { return *a.s_ + std::string(b); }
    friend std::string operator+(std::string_view a, const Name& b) { return std::string(a) + *b.s_; }
    friend std::ostream& operator<<(std::ostream& out, const Name& n) { return out << *n.s_; }

private:
    friend class NameTable;
    explicit Name(const std::string* s) : s_(s) {}
    static inline const std::string kEmpty;
    const std::string* s_;
};

// The texts of one module's names, each kept once.
class NameTable {
public:
    NameTable() = default;
    NameTable(const NameTable&) = delete;  // the slots point into this table's own texts
    NameTable& operator=(const NameTable&) = delete;

    Name intern(std::string_view text) {
        const size_t hash = std::hash<std::string_view>{}(text);
        if (2 * (texts_.size() + 1) > slots_.size()) grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.text) {
                slot = {&texts_.emplace_back(text), hash};
                return Name(slot.text);
            }
            if (slot.hash == hash && *slot.text == text) return Name(slot.text);
        }
    }
    size_t size() const { return texts_.size(); }

private:
    // Open addressing over a power of two of slots, at most half of them used.
    struct Slot {
        const std::string* text = nullptr;
        size_t hash = 0;
    };
    void grow() {
        std::vector<Slot> old(std::max<size_t>(16, 2 * slots_.size()));
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (!s.text) continue;
            size_t i = s.hash & mask;
            while (slots_[i].text) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::deque<std::string> texts_;  // never moved: a Name points at its text
    std::vector<Slot> slots_;
};

}  // namespace vm
