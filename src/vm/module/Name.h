#pragma once
// A name an instruction holds (a variable, macro, argument, label): a pointer to the one copy of
// its text in the NameTable of the module it was read from. The table must outlive the name;
// every MacroCode keeps the table of its names.
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/StringMap.h"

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
    Name intern(std::string_view text) {
        auto it = names_.find(text);
        if (it == names_.end()) it = names_.emplace(text).first;
        return Name(&*it);
    }
    size_t size() const { return names_.size(); }

private:
    std::unordered_set<std::string, base::StringHash, std::equal_to<>> names_;
};

}  // namespace vm
