/*
 * Gathers shown text in pending_ and appends it to a file as one JSON record per click wait. The
 * text and markup calls must arrive in the order they are shown, since both add to the same
 * buffer.
 */
#include "boot/headless/ShownLineLog.h"

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "vm/Machine.h"

namespace boot {

ShownLineLog::ShownLineLog(const std::string& path, std::function<double()> gameTime)
    : path_(path), file_(std::fopen(path.c_str(), "ab")), gameTime_(std::move(gameTime)) {}

ShownLineLog::~ShownLineLog() {
    if (file_) std::fclose(file_);
}

void ShownLineLog::text(const vm::Machine&, const std::vector<std::string>& characters) {
    for (const auto& c : characters) pending_ += c;
}

void ShownLineLog::markup(const vm::Machine& machine, const std::string& name, const std::vector<std::string>& args) {
    if (name == "=" && !args.empty()) {
        const vm::Value value = machine.vars().get(args[0]);
        // A variable that is nil adds nothing to the line.
        if (!value.isNil()) pending_ += value.toText();
        return;
    }
    if (name == "클린") {
        pending_.clear();
        return;
    }
    if (name != "클릭") return;
    // Line breaks are trimmed at the ends only: "\nab\ncd\n" becomes "ab\ncd".
    size_t first = pending_.find_first_not_of('\n');
    size_t last = pending_.find_last_not_of('\n');
    std::string line = first == std::string::npos ? std::string() : pending_.substr(first, last - first + 1);
    // Emptied before the file test, so text does not pile up once the log has ended.
    pending_.clear();
    if (!file_) return;
    nlohmann::json at = nlohmann::json::array();
    if (const vm::ScriptThread* t = machine.current())
        for (const auto& f : t->frames) at.push_back({{"macro", f.macro}, {"instruction", f.index}});
    nlohmann::json record = {{"time", gameTime_ ? gameTime_() : 0.0}, {"text", line}, {"at", std::move(at)}};
    // Invalid UTF-8 is replaced, as dump would otherwise throw on it.
    std::string out = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (std::fwrite(out.data(), 1, out.size(), file_) == out.size() && std::fflush(file_) == 0) return;
    // Copied at once, because later calls may change errno.
    const std::string why = std::strerror(errno);
    base::logLine("kova: the line log " + path_ + " cannot be written: " + why);
    failed_ = true;
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace boot
