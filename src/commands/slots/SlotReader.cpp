// Reads a whole slot and checks all of it before anything is torn down: every file its records
// name is read once, every record is checked (JSON, kinds, node classes, parents, timer, hook,
// shader and sound records, the machine state through the machine's own check, the content
// version). A slot is outside input: sizes and nesting are capped, and nothing in it is evaluated.
#include <algorithm>
#include <exception>
#include <functional>
#include <set>
#include <sstream>

#include "api/Api.h"
#include "api/SaveStore.h"
#include "api/ScriptPath.h"
#include "api/SystemIds.h"
#include "api/nodes/NodeRecord.h"
#include "commands/CommandContext.h"
#include "commands/slots/SlotRecords.h"
#include "engine/Director.h"
#include "native/JsonText.h"
#include "vm/Machine.h"
#include "vm/values/ValueJson.h"

namespace commands {
namespace {

using nlohmann::json;

// Thrown by whichever check fails first and turned into an error message by readSlotInfo and
// readSlot. It is not a std::exception, so both need a catch of their own for it.
struct Bad {
    std::string what;
};

// Thrown from the parser callback to abandon the parse. A type of its own lets parseSlotJson tell
// excessive nesting from malformed JSON.
struct TooDeep {};

// The file's bytes, or nothing when it is absent. A file that is there but cannot be read as a
// plain file (a link, a folder, a device) makes the slot broken.
std::optional<std::string> readFile(const kova::StoreFolder& folder, const std::string& name) {
    // The limit is given to the read itself, so an oversized file comes back as a status and not
    // as bytes to be measured here.
    kova::StoreFile f = folder.read(name, kSlotFileLimit);
    switch (f.status) {
        case kova::StoreFile::Status::Read: return std::move(f.bytes);
        case kova::StoreFile::Status::Absent: return std::nullopt;
        case kova::StoreFile::Status::TooLarge: throw Bad{name + " is larger than a slot file may be"};
        // Leaves the switch for the throw below, so no status falls through to a normal return.
        case kova::StoreFile::Status::Unreadable: break;
    }
    throw Bad{"the file " + name + " is missing or unreadable"};
}

// Goes through native::scalarFromJson instead of asking for a JSON string, so the forms of text
// accepted here are the ones that function knows.
std::string text(const json& j, const std::string& what) {
    auto s = native::scalarFromJson(j);
    if (!s || s->kind != native::JsonScalar::Kind::Text) throw Bad{what + " is not a text"};
    return s->text;
}

// The text under the key; a missing key is as bad as a value that is no text.
std::string requiredText(const json& r, const char* key, const std::string& what) {
    auto it = r.find(key);
    if (it == r.end()) return text(json(), what);
    return text(*it, what);
}

// An absent key and a null both mean "no text"; any other value that is not a text makes the slot
// broken instead of being ignored.
std::optional<std::string> optionalText(const json& r, const char* key, const std::string& what) {
    auto it = r.find(key);
    if (it == r.end() || it->is_null()) return std::nullopt;
    return text(*it, what);
}

// Turns a stored JSON form back into a script value; what names the record in the message when the
// form is not recognised.
vm::Value value(const json& j, const std::string& what) {
    auto v = vm::valueFromJson(j);
    if (!v) throw Bad{what + " is not a stored value"};
    return *v;
}

// Returns a reference into r, so r must outlive the use of the list. The size cap also bounds the
// work that follows, since many entries lead to a file of their own being read.
const json& list(const json& r, const char* key, const std::string& what) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_array()) throw Bad{what + " has no list '" + key + "'"};
    if (it->size() > kSlotCountLimit) throw Bad{what + ": '" + key + "' has too many entries"};
    return *it;
}

// A saved thread position: absent or null gives nothing, and -1 is accepted along with 0 up to the
// count limit.
std::optional<int> position(const json& r, const char* key, const std::string& what) {
    auto it = r.find(key);
    if (it == r.end() || it->is_null()) return std::nullopt;
    if (!it->is_number_integer()) throw Bad{what + ": " + key + " is not a thread position"};
    // Compared at full width before the cast: 5000000000 narrowed to a 32-bit int first would turn
    // into 705032704 and the range check would judge the wrong number.
    const long long p = it->get<long long>();
    if (p < -1 || p > static_cast<long long>(kSlotCountLimit)) throw Bad{what + ": " + key + " is out of range"};
    return static_cast<int>(p);
}

// Reads one slot, part by part, into a ReadSlot, and throws Bad at the first record that does not
// hold up. It keeps only references to the context and the folder, so both must outlive it.
class Reader {
public:
    Reader(CommandContext& ctx, const kova::StoreFolder& folder) : ctx_(ctx), folder_(folder) {}

    // The file's JSON, or nothing when the file is absent.
    std::optional<json> optionalJson(const std::string& name) {
        // Only absence gives nothing. A file that exists but is too large, unreadable or not valid
        // JSON throws, so a damaged optional file is not mistaken for one that was never written.
        auto t = readFile(folder_, name);
        if (!t) return std::nullopt;
        auto parsed = parseSlotJson(*t);
        if (auto* err = std::get_if<std::string>(&parsed)) throw Bad{name + ": " + *err};
        return std::get<json>(std::move(parsed));
    }
    json requiredJson(const std::string& name) {
        auto j = optionalJson(name);
        if (!j) throw Bad{"the file " + name + " is missing or unreadable"};
        return std::move(*j);
    }
    kova::HandlerDescriptor descriptor(const json& j, const std::string& file, bool (*has)(const kova::HandlerKinds::Kind&),
                                       const char* sort) {
        // Three checks in turn: the record has the shape of a descriptor, its kind is registered,
        // and that kind can build the sort of callback wanted here. The last keeps a touch
        // callback, say, from standing where a timer's is needed. As has is a plain function
        // pointer, the lambdas passed for it cannot capture anything.
        auto d = kova::HandlerDescriptor::fromJson(j);
        if (!d) throw Bad{file + " is not a callback record"};
        const kova::HandlerKinds::Kind* k = ctx_.api.handlerKinds().find(d->kind);
        if (!k) throw Bad{file + ": unknown callback kind '" + d->kind + "'"};
        if (!has(*k)) throw Bad{file + ": callback kind '" + d->kind + "' is not one for a " + sort};
        return *d;
    }

    // Needs the "info" file alone, so readSlotInfo can describe a slot without reading the rest of
    // it.
    SlotInfo info() {
        json j = requiredJson("info");
        if (!j.is_object()) throw Bad{"info is not an object"};
        SlotInfo i;
        // The name is kept as whatever JSON it is. A time that is not a number is passed over and
        // leaves the default, while a date or version of the wrong type is an error.
        if (auto it = j.find("name"); it != j.end()) i.name = *it;
        i.date = optionalText(j, "date", "info's date").value_or("");
        if (auto it = j.find("time"); it != j.end() && it->is_number()) i.time = it->get<double>();
        i.version = optionalText(j, "version", "info's version").value_or("");
        return i;
    }

    // The saved state is spread over several files: hxvm_state, loops, and one numbered file for
    // each function source and variable trigger. They are joined into a single JSON, which the
    // machine then parses and checks.
    void machine(ReadSlot& slot) {
        json hx = requiredJson("hxvm_state");
        if (!hx.is_object()) throw Bad{"hxvm_state is not an object"};
        json loops = requiredJson("loops");
        json fns = json::array(), vtg = json::array();
        const json& names = list(hx, "fns", "hxvm_state");
        // The list index is the file number: with two entries in fns, fns0 and fns1 are read, and
        // each is paired with its name. The module is checked before src is moved away.
        for (size_t k = 0; k < names.size(); ++k) {
            json src = requiredJson("fns" + std::to_string(k));
            checkModule(src, "fns" + std::to_string(k));
            fns.push_back({names[k], std::move(src)});
        }
        const json& triggers = list(hx, "vtg", "hxvm_state");
        for (size_t k = 0; k < triggers.size(); ++k) {
            // hxvm_state holds just the id and variable of a trigger; its action is in vtg0, vtg1
            // and so on. The descriptor call is made for its checks alone, and the JSON itself
            // goes into the joined state.
            const json& t = triggers[k];
            if (!t.is_array() || t.size() != 2) throw Bad{"hxvm_state: vtg entry " + std::to_string(k) + " is not [id, variable]"};
            const std::string file = "vtg" + std::to_string(k);
            json action = requiredJson(file);
            descriptor(action, file, [](const kova::HandlerKinds::Kind& k) { return bool(k.trigger); }, "variable trigger");
            vtg.push_back({{"id", t[0]}, {"variable", t[1]}, {"action", std::move(action)}});
        }
        // A missing vg or bm goes in as null and is left for the machine's own parsing to judge.
        json whole = {{"vg", hx.contains("vg") ? hx["vg"] : json()}, {"bm", hx.contains("bm") ? hx["bm"] : json()},
                      {"fns", std::move(fns)}, {"vtg", std::move(vtg)}, {"loops", std::move(loops)}};
        auto state = vm::stateFromJson(whole);
        if (auto* err = std::get_if<std::string>(&state)) throw Bad{"the machine state: " + *err};
        // Two stages: stateFromJson handles the JSON form, then checkState tests the result
        // against the running machine. Its CheckedState is what restoreSlot later passes to
        // setState.
        auto checked = vm::checkState(ctx_.vm, std::get<vm::VmState>(std::move(state)));
        if (auto* err = std::get_if<std::string>(&checked)) throw Bad{"the machine state: " + *err};
        slot.machine = std::get<vm::CheckedState>(std::move(checked));

        if (auto it = hx.find("waits"); it != hx.end() && !it->is_null()) {
            if (!it->is_object()) throw Bad{"hxvm_state: waits is not an object"};
            for (const auto& [key, form] : it->items()) {
                // Every saved wait needs a holder able to attach it. The restore walks the
                // holders, so an entry without one would be passed over there without a word. The
                // holder's own check is optional.
                const std::string name = native::nameFromKey(key);
                const WaitHolder* h = ctx_.waits.holders().find(name);
                if (!h || !h->attach) throw Bad{"hxvm_state: no part of the player holds the wait '" + name + "'"};
                if (h->check)
                    if (auto err = h->check(form)) throw Bad{"hxvm_state: the wait '" + name + "': " + *err};
            }
            // Kept with the encoded keys; restoreSlot encodes each holder's name with nameToKey to
            // find its entry.
            slot.waits = *it;
        }
    }

    // A module path must be one the file manifest lists, when there is a manifest.
    void checkModule(const json& src, const std::string& file) {
        if (!src.is_object() || src.contains("builtin")) return;  // the state's own check names the rest
        auto it = src.find("module");
        if (it == src.end()) return;
        const vm::FileManifest& files = ctx_.api.FILES;
        // An empty manifest lists nothing to compare with, so every module path passes this test.
        if (files.size() == 0) return;
        const std::string path = text(*it, file + "'s module");
        if (!files.listsModule(path)) throw Bad{file + ": the module '" + path + "' is not one of the game's"};
    }

    void dialog(ReadSlot& slot) {
        // A player without a text window ignores the file altogether, even when it is missing;
        // restoreDialog returns early in the same case.
        if (!ctx_.dialog) return;
        json j = requiredJson("dialog");
        if (!j.is_object()) throw Bad{"dialog is not an object"};
        SlotDialog& d = slot.dialog;
        d.name = optionalText(j, "name", "dialog's name");
        d.window = optionalText(j, "window", "dialog's window");
        auto configs = j.find("config");
        // The object must be there but may be empty: {} passes and gives no configurations.
        if (configs == j.end() || !configs->is_object()) throw Bad{"dialog has no configurations"};
        for (const auto& [key, record] : configs->items()) {
            auto c = kova::DialogConfig::fromJson(record);
            if (auto* err = std::get_if<std::string>(&c)) throw Bad{"dialog: configuration " + key + ": " + *err};
            d.configs.emplace_back(native::nameFromKey(key), std::get<kova::DialogConfig>(std::move(c)));
        }
        // Missing showingWords counts as an empty list, so there is nothing to replay.
        auto showing = kova::showingFromJson(j.contains("showingWords") ? j["showingWords"] : json::array());
        if (auto* err = std::get_if<std::string>(&showing)) throw Bad{"dialog: " + *err};
        d.showing = std::get<std::vector<kova::ShowingEntry>>(std::move(showing));
        d.callstack = position(j, "callstack", "dialog");
        d.frameStopCallstack = position(j, "frameStopCallstack", "dialog");
    }

    // Reads "p", the record of what is on screen and playing. Each list must be present even when
    // empty. An entry's index in its list names the callback files belonging to it, as "t0" for
    // the first timer.
    void display(ReadSlot& slot) {
        json p = requiredJson("p");
        if (!p.is_object()) throw Bad{"p is not an object"};
        nodes(slot, list(p, "node", "p"));
        timers(slot, list(p, "timer", "p"));
        hooks(slot, list(p, "keyboard", "p"), list(p, "gestures", "p"));
        shaders(slot, list(p, "shader", "p"));
        for (const json& s : list(p, "sound", "p")) {
            auto r = kova::SoundRecord::fromJson(s);
            if (!r) throw Bad{"p: a sound record is not [audio id, file, id, loop, volume]"};
            slot.sounds.push_back(std::move(*r));
        }
        // Absent or null music is a valid state: slot.bgm stays empty and the restore only stops
        // what is playing. A record that is present but malformed is an error.
        if (auto it = p.find("bgm"); it != p.end() && !it->is_null()) {
            slot.bgm = kova::BgmRecord::fromJson(*it);
            if (!slot.bgm) throw Bad{"p: the music record is not [file, loop, volume, audio id]"};
        }
        // The value goes into skipAllowed, which restoreSounds writes to SkipAllowStatus. Left
        // absent, it keeps the player's present status, which differs from an explicit false.
        if (auto it = p.find("backlogEnabled"); it != p.end() && !it->is_null()) {
            if (!it->is_boolean()) throw Bad{"p: backlogEnabled is not true or false"};
            slot.skipAllowed = it->get<bool>();
        }
        if (auto it = p.find("backLogConfig"); it != p.end() && !it->is_null()) {
            auto c = kova::BacklogConfig::fromJson(*it);
            if (auto* err = std::get_if<std::string>(&c)) throw Bad{"p: backLogConfig: " + *err};
            slot.backlog = std::get<kova::BacklogConfig>(std::move(c));
        }
    }

    // Checks the nodes in record order and then hands them on with parents first. They gather in a
    // local vector because byId and the callback file names both go by the record index, which the
    // final order does not keep.
    void nodes(ReadSlot& slot, const json& records) {
        std::vector<SlotNode> read;
        std::map<std::string, size_t> byId;
        for (size_t i = 0; i < records.size(); ++i) {
            const json& r = records[i];
            const std::string what = "p: node " + std::to_string(i);
            if (!r.is_object()) throw Bad{what + " is not an object"};
            const std::string id = requiredText(r, "id", what + "'s id");
            const std::string type = requiredText(r, "type", what + "'s type");
            if (!ctx_.api.nodeClasses.find(type)) throw Bad{what + " (" + id + "): no node class named '" + type + "'"};
            // Ids the engine keeps for itself are refused, so a slot cannot put a node under one
            // of them.
            if (kova::isSystemId(id)) throw Bad{what + ": the id " + id + " belongs to the engine"};
            // The emplace fails on an id already seen. Ids must be unique because parents, and the
            // nodes shaders bind to, are looked up by id alone.
            if (!byId.emplace(id, i).second) throw Bad{what + ": a second node under the id " + id};
            SlotNode n;
            n.record = r;
            n.callstack = position(r, "callstack", what);
            // Touch files are looked for only on nodes that were registered for touch. Each of the
            // three may be absent, which leaves that callback unset.
            if (kova::record::flag(r, "touchRegisted").value_or(false)) {
                auto touch = [&](const char* prefix) -> std::optional<kova::HandlerDescriptor> {
                    const std::string file = prefix + std::to_string(i);
                    auto j = optionalJson(file);
                    if (!j) return std::nullopt;
                    return descriptor(*j, file, [](const kova::HandlerKinds::Kind& k) { return bool(k.touch); }, "touch");
                };
                n.up = touch("tu");
                n.down = touch("td");
                n.miss = touch("tm");
            }
            if (auto events = r.find("exitEvent"); events != r.end() && events->is_array()) {
                // Counts the events whose "3" flag is set, not all entries. With flags true,
                // false, true on node 2, the files are exit2.0 and exit2.1. The number is used up
                // before the file is looked for, so an absent file does not shift the later ones.
                size_t j = 0;
                for (const json& e : *events) {
                    if (!e.is_object() || !kova::record::flag(e, "3").value_or(false)) continue;
                    const std::string file = "exit" + std::to_string(i) + "." + std::to_string(j++);
                    auto d = optionalJson(file);
                    if (!d) continue;
                    const std::string name = requiredText(e, "1", file + "'s event name");
                    n.exits.emplace_back(name, descriptor(*d, file, [](const kova::HandlerKinds::Kind& k) { return bool(k.exit); },
                                                          "exit event"));
                }
            }
            read.push_back(std::move(n));
        }
        // Parents: the scene or another node of the slot. Children are attached after their parent,
        // siblings by drawOrder (the counter restarts at every screen clear, so it orders siblings only).
        std::vector<std::vector<size_t>> children(read.size() + 1);
        // children has one list per node and an extra one at index read.size() for the scene. With
        // three nodes, lists 0 to 2 are the nodes' and list 3 holds the top-level ones.
        for (size_t i = 0; i < read.size(); ++i) {
            const json& r = read[i].record;
            auto parent = r.find("parent");
            if (parent == r.end() || !parent->is_object()) throw Bad{"p: node " + std::to_string(i) + " has no parent record"};
            const std::string ptype = requiredText(*parent, "type", "a parent's type");
            if (ptype == "Scene") {
                children[read.size()].push_back(i);
                continue;
            }
            const std::string pid = requiredText(*parent, "id", "a parent's id");
            auto it = byId.find(pid);
            if (it == byId.end())
                throw Bad{"p: the parent " + pid + " of node " + text(r["id"], "an id") + " is in neither the slot nor the scene"};
            children[it->second].push_back(i);
        }
        // A node without a drawOrder counts as 0. The stable sort leaves siblings with equal
        // values in record order, so the result is the same on every load.
        auto drawOrder = [&](size_t i) { return kova::record::number(read[i].record, "drawOrder").value_or(0); };
        for (auto& c : children)
            std::stable_sort(c.begin(), c.end(), [&](size_t a, size_t b) { return drawOrder(a) < drawOrder(b); });
        std::vector<size_t> order;
        // A depth-first walk with its own stack, so long parent chains do not use up the call
        // stack. Lists are pushed in reverse to come off in order: with A and D in the scene and B
        // and C under A, the stack starts as D, A, and the order becomes A, B, C, D.
        std::vector<size_t> stack(children[read.size()].rbegin(), children[read.size()].rend());
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            order.push_back(i);
            for (auto it = children[i].rbegin(); it != children[i].rend(); ++it) stack.push_back(*it);
        }
        // Each node sits in exactly one list, so the walk meets it at most once. Nodes in a parent
        // cycle are not reachable from the scene: if A and B name each other as parent, order has
        // 0 entries against 2 read. Nodes below such a cycle are left out as well.
        if (order.size() != read.size()) throw Bad{"p: some nodes are their own ancestors"};
        // Done last because it empties read, whose records the sorting and the parent lookup still
        // needed.
        for (size_t i : order) slot.nodes.push_back(std::move(read[i]));
    }

    // Timer k has its callback in the file "t" + k, and unlike a touch or exit callback that file
    // is required.
    void timers(ReadSlot& slot, const json& records) {
        for (size_t k = 0; k < records.size(); ++k) {
            const json& r = records[k];
            const std::string what = "p: timer " + std::to_string(k);
            if (!r.is_object()) throw Bad{what + " is not an object"};
            SlotTimer t;
            t.record.id = requiredText(r, "id", what + "'s id");
            if (kova::isSystemId(*t.record.id)) throw Bad{what + ": the id " + *t.record.id + " belongs to the engine"};
            auto time = kova::record::number(r, "time");
            // Written as a negated comparison so that a NaN is refused along with negative
            // numbers; 0 is accepted.
            if (!time || !(*time >= 0)) throw Bad{what + ": its interval is not a number of seconds"};
            t.record.time = *time;
            // loop stays optional and keeps "not given" apart from false, whereas playing falls
            // back to false.
            t.record.loop = kova::record::flag(r, "loop");
            t.record.playing = kova::record::flag(r, "playing").value_or(false);
            // An absent or null count leaves the record's count unset; anything else must be a
            // number.
            if (r.contains("count") && !r["count"].is_null()) {
                t.record.count = kova::record::number(r, "count");
                if (!t.record.count) throw Bad{what + ": its count is not a number"};
            }
            auto userdata = r.find("userdata");
            if (userdata == r.end() || !userdata->is_object()) throw Bad{what + ": its user data is not an object"};
            t.record.userdata = *userdata;
            const std::string file = "t" + std::to_string(k);
            // Either builder will do: a kind may offer the ordinary timer or a restoreTimer of its
            // own.
            t.callback = descriptor(requiredJson(file), file, [](const kova::HandlerKinds::Kind& k) {
                return bool(k.timer) || bool(k.restoreTimer);
            }, "timer");
            slot.timers.push_back(std::move(t));
        }
    }

    // Key hooks and gesture hooks follow the same pattern, with required callback files "k0", "k1"
    // and "tg0", "tg1". Only key hooks carry an argument.
    void hooks(ReadSlot& slot, const json& keys, const json& gestures) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const json& r = keys[k];
            const std::string what = "p: key hook " + std::to_string(k);
            if (!r.is_object()) throw Bad{what + " is not an object"};
            SlotKeyHook h;
            h.id = requiredText(r, "id", what + "'s id");
            // A null argument is still converted as a stored value, while a null stop counts as
            // not given.
            if (r.contains("arg")) h.arg = value(r["arg"], what + "'s argument");
            if (r.contains("stop") && !r["stop"].is_null()) h.stop = value(r["stop"], what + "'s stop");
            const std::string file = "k" + std::to_string(k);
            h.callback = descriptor(requiredJson(file), file, [](const kova::HandlerKinds::Kind& k) { return bool(k.key); }, "key hook");
            slot.keys.push_back(std::move(h));
        }
        for (size_t k = 0; k < gestures.size(); ++k) {
            const json& r = gestures[k];
            const std::string what = "p: gesture hook " + std::to_string(k);
            if (!r.is_object()) throw Bad{what + " is not an object"};
            SlotGesture h;
            h.id = requiredText(r, "id", what + "'s id");
            if (r.contains("stop") && !r["stop"].is_null()) h.stop = value(r["stop"], what + "'s stop");
            const std::string file = "tg" + std::to_string(k);
            h.callback = descriptor(requiredJson(file), file, [](const kova::HandlerKinds::Kind& k) { return bool(k.gesture); },
                                    "gesture hook");
            slot.gestures.push_back(std::move(h));
        }
    }

    void shaders(ReadSlot& slot, const json& records) {
        // Both paths reach Shader::create as they are, so they are vetted here: a path
        // isSafeScriptPath accepts, no backslash, and the right extension. The length test refuses
        // a bare ".vsh", which is 4 characters; "a.vsh" has 5 and passes.
        auto shaderFile = [](const std::string& path, const char* ext) {
            return kova::isSafeScriptPath(path) && path.find('\\') == std::string::npos && path.size() > 4 &&
                   path.ends_with(ext);
        };
        for (size_t k = 0; k < records.size(); ++k) {
            const json& r = records[k];
            const std::string what = "p: shader " + std::to_string(k);
            if (!r.is_object()) throw Bad{what + " is not an object"};
            SlotShader s;
            s.id = requiredText(r, "id", what + "'s id");
            s.vsh = requiredText(r, "vsh", what + "'s vertex file");
            s.fsh = requiredText(r, "fsh", what + "'s fragment file");
            if (!shaderFile(s.vsh, ".vsh") || !shaderFile(s.fsh, ".fsh"))
                throw Bad{what + " (" + s.id + "): its files are not shader sources of the game"};
            if (auto u = r.find("uniform"); u != r.end() && !u->is_null()) {
                if (!u->is_object()) throw Bad{what + ": its uniforms are not an object"};
                // Uniform names are stored as encoded keys and decoded here, so restoreShaders can
                // use them directly.
                for (const auto& [key, v] : u->items()) s.uniforms.emplace_back(native::nameFromKey(key), value(v, what + "'s uniform"));
            }
            // The id is not matched against the slot's nodes; restoreShaders leaves the shader
            // unbound when it finds no such node.
            s.bind = optionalText(r, "bind", what + "'s node");
            slot.shaders.push_back(std::move(s));
        }
    }

private:
    CommandContext& ctx_;
    const kova::StoreFolder& folder_;
};

// The slot's folder, opened; a fault when it cannot be.
std::optional<SlotFault> openFolder(const kova::StoreFolder& folder) {
    // The flag in the fault tells a slot that does not exist from one that exists but cannot be
    // opened, so a caller can treat an empty slot differently from a broken one.
    if (folder.isOpen()) return std::nullopt;
    if (folder.absent()) return SlotFault{"the slot does not exist", true};
    return SlotFault{"the slot's folder cannot be opened: " + folder.error(), false};
}

}  // namespace

// Gives the parsed JSON, or a message when the text is malformed or nests deeper than
// kSlotDepthLimit. Neither failure leaves this function as an exception.
std::variant<nlohmann::json, std::string> parseSlotJson(const std::string& text) {
    try {
        json::parser_callback_t cb = [](int depth, json::parse_event_t, json&) {
            // Throwing ends the parse at once. Returning false would only discard the value and
            // let the parser go on through the rest of the text.
            if (depth > kSlotDepthLimit) throw TooDeep{};
            return true;
        };
        return json::parse(text, cb);
    } catch (const TooDeep&) {
        return std::string("the JSON nests too deeply");
    } catch (const json::exception& e) {
        return std::string("not JSON: ") + e.what();
    }
}

std::variant<SlotInfo, SlotFault> readSlotInfo(CommandContext& ctx, const std::string& name) {
    // Waits for the writer before the folder is opened; opened earlier, it could show the slot as
    // it was before a save still on its way.
    ctx.api.director().writer().wait();
    const kova::StoreFolder folder(ctx.writable, "save/" + name);
    if (auto fault = openFolder(folder)) return *fault;
    try {
        return Reader(ctx, folder).info();
    } catch (const Bad& b) {
        // The fault's second field is not given here, so it keeps its default; openFolder sets it
        // to true for an absent slot.
        return SlotFault{b.what};
    } catch (const std::exception& e) {
        return SlotFault{std::string("it cannot be read: ") + e.what()};
    }
}

// Returns the slot only when every check has passed. On failure the half-filled ReadSlot is
// dropped and the caller gets the message, with nothing of the slot applied to the player.
std::variant<std::shared_ptr<ReadSlot>, std::string> readSlot(CommandContext& ctx, const std::string& name) {
    ctx.api.director().writer().wait();
    const kova::StoreFolder folder(ctx.writable, "save/" + name);
    // Only the text is passed on; callers that must tell an absent slot from a broken one get that
    // from readSlotInfo.
    if (auto fault = openFolder(folder)) return fault->what;
    auto slot = std::make_shared<ReadSlot>();
    try {
        Reader r(ctx, folder);
        // Comes first because the version check depends on it, and a slot from another version is
        // turned away before its larger records are read.
        slot->info = r.info();
        // The threads' positions are instruction indices of the game's modules: a game whose
        // instruction lists have another shape would resume them elsewhere.
        if (slot->info.version != ctx.contentVersion.get()) throw Bad{"the slot was saved by another version of the game"};
        // Each call fills its own fields of the slot and none reads another's, so their order
        // decides only which fault is reported when there are several.
        r.machine(*slot);
        r.dialog(*slot);
        r.display(*slot);
    } catch (const Bad& b) {
        return b.what;
    } catch (const std::exception& e) {
        return std::string("it cannot be read: ") + e.what();
    }
    return slot;
}

}  // namespace commands
