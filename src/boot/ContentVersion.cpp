/*
 * Reduces the compiled modules of a folder to one digest string. contentVersion first gathers the
 * modules into a map sorted by logical name, so the order in which the directory lists them has no
 * effect, then feeds each one to a single Shape. Shape turns names, counts and instruction kinds
 * into one byte stream for the digest, and logicalNames supplies the names from the file manifest.
 */
#include "boot/ContentVersion.h"

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "boot/ProjectInfo.h"
#include "boot/toollink/ToolLinkDigest.h"
#include "native/StringFile.h"
#include "vm/module/ModuleParser.h"

namespace boot {
namespace {

namespace fs = std::filesystem;

// Packaged path -> logical name, from the file manifest.
std::map<std::string, std::string> logicalNames(const std::string& folder) {
    // A missing or malformed manifest leaves this empty, and every module then goes by its path.
    std::map<std::string, std::string> names;
    auto text = native::FILE_LoadString((fs::path(folder) / package::kFileManifest).string());
    if (!text) return names;
    // With exceptions off, bad JSON gives a discarded value, which fails the object test below.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) return names;
    // The manifest maps name to path, so it is turned round here; if two names share a path, the
    // first one met stays.
    for (const auto& [key, value] : j.items())
        if (value.is_string()) names.emplace(value.get<std::string>(), key);
    return names;
}

class Shape {
public:
    // The terminator keeps neighbouring fields apart: "ab", "c" and "a", "bc" would otherwise give
    // the same bytes.
    void text(std::string_view s) {
        digest_.update(s.data(), s.size());
        digest_.update("", 1);  // the NUL ends the text
    }
    void number(long long n) { text(std::to_string(n)); }
    void macro(const vm::MacroCode& m) {
        text(m.name);
        // Each list is preceded by its count, so an entry cannot pass from one list to the next
        // without changing the stream.
        number(static_cast<long long>(m.code.size()));
        for (const vm::Instruction& in : m.code) {
            number(in.kind);
            number(static_cast<long long>(in.pre.size()));
            // A script action adds only a fixed mark, so its presence and place count but its
            // content does not.
            for (const vm::Action& a : in.pre) text(a.type == vm::Action::Type::Script ? std::string_view("\x01") : a.macro);
        }
        const size_t labels = m.labels ? m.labels->size() : 0;
        number(static_cast<long long>(labels));
        for (size_t i = 0; i < labels; ++i) {
            text((*m.labels)[i].first);
            number((*m.labels)[i].second);
        }
    }
    std::string finish() { return digest_.finish(); }

private:
    FileDigest digest_;
};

}  // namespace

std::string contentVersion(const std::string& folder, const std::string& moduleExtension) {
    std::map<std::string, std::string> modules;  // logical name -> path below the folder
    const auto names = logicalNames(folder);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !it->path().string().ends_with(moduleExtension)) continue;
        const std::string path = fs::relative(it->path(), folder, ec).generic_string();
        auto named = names.find(path);
        modules.emplace(named != names.end() ? named->second : path, path);
    }
    // Without this, a folder with no modules would get the digest of an empty stream instead of
    // the empty string.
    if (modules.empty()) return {};
    Shape shape;
    for (const auto& [name, path] : modules) {
        // The path too: slots name a module by it.
        shape.text(name);
        shape.text(path);
        auto bytes = native::FILE_LoadString((fs::path(folder) / path).string());
        if (!bytes) {
            // The marker stands where the macro count would be, so a module that cannot be read
            // still leaves its trace in the digest.
            shape.text("unreadable");
            continue;
        }
        auto parsed = vm::parseModule(*bytes, path);
        if (const auto* module = std::get_if<vm::Module>(&parsed)) {
            shape.number(static_cast<long long>(module->macros.size()));
            for (const auto& m : module->macros) shape.macro(*m);
            if (module->body) shape.macro(*module->body);
            else shape.text("no body");
        } else {
            shape.text("unparsed");
            shape.text(*bytes);
        }
    }
    return shape.finish();
}

}  // namespace boot
