#pragma once
// Compiled modules by module path, each read and parsed once and then shared.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/StringMap.h"
#include "vm/module/Instruction.h"

namespace vm {

class ModuleCache {
public:
    // Text of the module file at a module path, or nothing when it is missing.
    using Reader = std::function<std::optional<std::string>(const std::string& modulePath)>;

    // The module at a path, read through `read` and parsed on first use. Throws ScriptError when
    // the path is not a safe module path (ModulePath.h; such a path never reaches `read`), or the
    // module is missing or does not parse; nothing is cached then. Every module the machine opens
    // comes through here.
    std::shared_ptr<const Module> load(const std::string& path, const Reader& read);
    // Drops every module whose last path component is the given name (its file was replaced).
    void drop(std::string_view lastComponent);
    size_t size() const { return modules_.size(); }

private:
    base::StringMap<std::shared_ptr<const Module>> modules_;
};

}  // namespace vm
