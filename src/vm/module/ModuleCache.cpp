/*
 * Finds modules by exact path; on a miss it checks the path, reads, parses and stores, in that
 * order. Each failure throws before the store, so a later call tries again from the start. Modules
 * are held by shared pointer, so one that is dropped here lives on while a caller still holds it.
 */
#include "vm/module/ModuleCache.h"

#include "vm/module/ModuleParser.h"
#include "vm/module/ModulePath.h"
#include "vm/values/Value.h"

namespace vm {

std::shared_ptr<const Module> ModuleCache::load(const std::string& path, const Reader& read) {
    if (auto it = modules_.find(path); it != modules_.end()) return it->second;  // only safe paths are cached
    if (!isSafeModulePath(path)) throw ScriptError("module path '" + path + "' is not a relative path inside the game");
    std::optional<std::string> text = read ? read(path) : std::nullopt;
    if (!text) throw ScriptError("module '" + path + "' not found");
    auto parsed = parseModule(*text, path);
    if (auto* err = std::get_if<ParseError>(&parsed)) throw ScriptError(err->text());
    auto mod = std::make_shared<Module>(std::move(std::get<Module>(parsed)));
    mod->path = path;
    modules_.emplace(path, mod);
    return mod;
}

// Only the part after the last slash counts: `ch1` drops `ch1` and `a/ch1`, but not `a/xch1`.
void ModuleCache::drop(std::string_view lastComponent) {
    std::erase_if(modules_, [&](const auto& entry) {
        std::string_view p = entry.first;
        size_t slash = p.rfind('/');
        return (slash == std::string_view::npos ? p : p.substr(slash + 1)) == lastComponent;
    });
}

}  // namespace vm
