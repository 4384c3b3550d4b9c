// The showing record as saves keep it, its replay by a load, and the waits a load gives back.
#include "api/textwindow/Dialog.h"
#include "native/JsonText.h"
#include "api/Api.h"
#include "vm/Machine.h"

namespace kova {
namespace {

using nlohmann::json;

json textList(const std::vector<std::string>& texts) {
    json list = json::array();
    for (const auto& t : texts) list.push_back(native::textToJson(t));
    return list;
}

// One element that is not text rejects the whole list, so a damaged save never yields a shortened
// one.
std::optional<std::vector<std::string>> readTexts(const json& list) {
    if (!list.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const json& e : list) {
        auto s = native::scalarFromJson(e);
        if (!s || s->kind != native::JsonScalar::Kind::Text) return std::nullopt;
        out.push_back(std::move(s->text));
    }
    return out;
}

// The name must be present and be text, and args may be missing but not malformed. A word that is
// missing or not a boolean leaves the flag false instead of failing the record.
std::optional<MarkupRecord> readMarkup(const json& r) {
    if (!r.is_object()) return std::nullopt;
    auto name = r.find("name");
    if (name == r.end()) return std::nullopt;
    auto n = native::scalarFromJson(*name);
    if (!n || n->kind != native::JsonScalar::Kind::Text) return std::nullopt;
    MarkupRecord m{std::move(n->text), {}, false};
    if (auto args = r.find("args"); args != r.end()) {
        auto texts = readTexts(*args);
        if (!texts) return std::nullopt;
        m.args = std::move(*texts);
    }
    if (auto word = r.find("word"); word != r.end() && word->is_boolean()) m.word = word->get<bool>();
    return m;
}

}  // namespace

// Each entry becomes a pair led by its kind, which showingFromJson() reads back: the letters a and
// b give [1, ["a", "b"]], a markup gives [2, {name, args, word}].
json showingToJson(const std::vector<ShowingEntry>& entries) {
    json list = json::array();
    for (const ShowingEntry& e : entries) {
        if (const auto* letters = std::get_if<std::vector<std::string>>(&e)) {
            list.push_back(json::array({1, textList(*letters)}));
        } else {
            const auto& m = std::get<MarkupRecord>(e);
            list.push_back(json::array({2, {{"name", native::textToJson(m.name)}, {"args", textList(m.args)}, {"word", m.word}}}));
        }
    }
    return list;
}

std::variant<std::vector<ShowingEntry>, std::string> showingFromJson(const json& list) {
    if (!list.is_array()) return std::string("showing record: not a list");
    std::vector<ShowingEntry> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        // Counted from 1 in the message: a fault at i = 0 is reported as entry 1.
        const std::string bad = "showing record: entry " + std::to_string(i + 1) + " is not [1, letters] or [2, markup]";
        if (!e.is_array() || e.size() != 2 || !e[0].is_number()) return bad;
        // Read as a double so that 1 and 1.0 both pass, while 1.5 matches neither kind and is
        // refused.
        const double kind = e[0].get<double>();
        if (kind == 1) {
            auto letters = readTexts(e[1]);
            if (!letters) return bad;
            out.emplace_back(std::move(*letters));
        } else if (kind == 2) {
            auto markup = readMarkup(e[1]);
            if (!markup) return bad;
            out.emplace_back(std::move(*markup));
        } else {
            return bad;
        }
    }
    return out;
}

// With showingDelFlag set the save gets an empty list, whatever showingWords still holds.
json Dialog::savedShowingWords() const { return showingDelFlag ? json::array() : showingToJson(showingWords); }

std::optional<int> Dialog::savedCallstack() const {
    if (!callstack.pending()) return std::nullopt;
    return callstack.ref.index;
}

std::optional<int> Dialog::savedFrameStopCallstack() const {
    if (!frameStopCallstack.pending()) return std::nullopt;
    return frameStopCallstack.ref.index;
}

// Everything is queued before the typing starts. An empty record starts no timer and leaves the
// dialog as it was.
void Dialog::replay(const std::vector<ShowingEntry>& entries) {
    for (const ShowingEntry& e : entries) {
        if (const auto* letters = std::get_if<std::vector<std::string>>(&e)) Add(*letters);
        else AddMarkup(std::get<MarkupRecord>(e));
    }
    if (!entries.empty()) run();
}

// Both waits are overwritten, also by an absent index, which leaves an empty wait.
void Dialog::restoreWaits(std::optional<int> callstackIndex, std::optional<int> frameStopIndex) {
    vm::Machine* m = machine();
    auto take = [m](std::optional<int> index) -> WaitingThread {
        // Indexes count from 1: with three loops 1 to 3 are taken, while 0 and 4 give an empty
        // wait. The range check must precede the lookup below, which subtracts 1.
        if (!m || !index || *index < 1 || *index > static_cast<int>(m->loops().size())) return {};
        if (!m->loops()[*index - 1]->alive) return {};
        return {m->refOf(*index), false};
    };
    callstack = take(callstackIndex);
    frameStopCallstack = take(frameStopIndex);
}

}  // namespace kova
