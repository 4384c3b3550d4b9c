#pragma once
// Command handlers by their global names ("HBX_IMAGE"); a library loaded later rebinds names.
#include <functional>
#include <string>
#include <string_view>

#include "base/StringMap.h"

namespace vm {

class Machine;
using Handler = std::function<void(Machine&)>;

class HandlerRegistry {
public:
    void set(const std::string& name, Handler h) { table_[name] = std::move(h); }
    void erase(std::string_view name) {
        if (auto it = table_.find(name); it != table_.end()) table_.erase(it);
    }
    const Handler* find(std::string_view name) const {
        auto it = table_.find(name);
        return it == table_.end() ? nullptr : &it->second;
    }

private:
    base::StringMap<Handler> table_;
};

}  // namespace vm
