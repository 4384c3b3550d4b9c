/*
 * Turns a file, sheet, row and column name into one script value. sheetCell looks the file up in
 * the manifest, document() supplies the parsed JSON from the shared cache or reads and parses it
 * first, and member() then steps down one object level per name. A miss at any step comes back as
 * null or nullopt, which the caller receives as an empty result.
 */
#include "commands/flow/SheetData.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "api/Api.h"
#include "api/ScriptPath.h"
#include "commands/CommandContext.h"
#include "engine/platform/FileUtils.h"

namespace commands {
namespace {

// The error_code overload makes a failed file query count as false instead of throwing.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The packaged file, found as the file utilities find it but never in the writable folder, which
// is among their search paths.
std::optional<std::string> readPackaged(kova::Api& api, const std::string& packaged) {
    if (packaged.empty()) return std::nullopt;
    const engine::FileUtils& files = api.files();
    std::vector<std::string> candidates;
    if (packaged[0] == '/') {
        candidates.push_back(packaged);
    } else {
        for (const std::string& folder : files.searchPaths()) candidates.push_back(folder + packaged);
        candidates.push_back(files.resourceRoot() + packaged);
    }
    const std::string& writable = files.writablePath();
    for (const std::string& path : candidates) {
        // A prefix test: with the writable folder "/w/", "/w/etc/a.json" is skipped and
        // "/res/etc/a.json" is still tried.
        if (path.compare(0, writable.size(), writable) == 0) continue;
        if (isRegularFile(path)) return engine::FileUtils::readFile(path);
    }
    return std::nullopt;
}

// The document's text: the writable copy first in a development build, else the packaged file.
std::optional<std::string> readDocument(CommandContext& ctx, const std::string& packaged) {
    if (!ctx.exported) {
        if (kova::isSafeScriptPath(packaged)) {
            const std::string copy = ctx.api.files().writablePath() + packaged;
            // Once a copy exists, its read result is final; only a refused path or an absent copy
            // falls through to the packaged file.
            if (isRegularFile(copy)) return engine::FileUtils::readFile(copy);
        }
    }
    return readPackaged(ctx.api, packaged);
}

// The returned pointer refers into the cache and is valid only while that entry stays there.
const nlohmann::json* document(CommandContext& ctx, const std::string& packaged) {
    const std::string key = ctx.api.files().writablePath() + packaged;
    auto& cache = ctx.state.sheetCache;
    if (auto it = cache.find(key); it != cache.end()) return &it->second;
    auto text = readDocument(ctx, packaged);
    if (!text) return nullptr;
    // With exceptions off, malformed text yields a discarded value, which must be tested before
    // caching.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return nullptr;
    return &(cache[key] = std::move(doc));
}

const nlohmann::json* member(const nlohmann::json& object, const std::string& name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Integers become doubles; null, objects and arrays give nothing.
std::optional<vm::Value> cellValue(const nlohmann::json& cell) {
    if (cell.is_number()) return vm::Value(cell.get<double>());
    if (cell.is_string()) return vm::Value(cell.get<std::string>());
    if (cell.is_boolean()) return vm::Value(cell.get<bool>());
    return std::nullopt;
}

}  // namespace

std::optional<vm::Value> sheetCell(CommandContext& ctx, const std::string& fileName, std::string sheet,
                                   const std::string& row, const std::string& column) {
    const auto packaged = ctx.api.FILES.lookup("etc/" + fileName);
    if (!packaged) return std::nullopt;
    const nlohmann::json* doc = document(ctx, *packaged);
    if (!doc) return std::nullopt;
    // With {"primary": "S", "S": {"0": {"1": 3}}}, an empty sheet, row "0" and column "1" give 3.
    if (sheet.empty()) {
        const nlohmann::json* primary = member(*doc, "primary");
        if (!primary || !primary->is_string()) return std::nullopt;
        sheet = primary->get<std::string>();
    }
    const nlohmann::json* s = member(*doc, sheet);
    const nlohmann::json* r = s ? member(*s, row) : nullptr;
    const nlohmann::json* c = r ? member(*r, column) : nullptr;
    return c ? cellValue(*c) : std::nullopt;
}

}  // namespace commands
