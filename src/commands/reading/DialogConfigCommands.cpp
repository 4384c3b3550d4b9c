// "대사창수정": makes a text-window configuration or edits one in place, argument by argument.
//
// Every argument is applied to a copy first, in the fixed order below; only when all of them
// succeed does the copy go into the stored record (the same object, so the window sees the edit at
// its next build) or, for a new id, become the record. An argument that fails is printed and the
// record stays as it was; a new id is then not stored.
//
// Forms: a pair "a,b" (a missing part keeps the field, a part that is no number leaves it absent);
// a colour "r,g,b,a" (a missing part keeps the current component, which needs a current colour; a
// part that is no number leaves the component absent); a list of n "x,y,..." (always n numbers, a
// missing part 0, a part that is no number absent). A pair, colour or list given as a bare number
// fails.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "api/Api.h"
#include "api/textwindow/Dialog.h"
#include "api/textwindow/DialogConfig.h"
#include "api/textwindow/DialogConfigFields.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/ContextParts.h"
#include "commands/Families.h"
#include "commands/Library.h"
#include "vm/Machine.h"
#include "vm/values/TextUtils.h"

namespace commands {
namespace {

using kova::DialogConfig;
namespace dialogarg = kova::dialogarg;
using Number = std::optional<double>;

constexpr double kNewLetterRate = 0.08;

// The shape a new id starts from: the library's "대화" record at the design size in force, with its
// own letter rate.
DialogConfig startShape(const kova::Api& api) {
    for (const auto& [id, record] : defaultDialogConfigs(api.WIN_WIDTH, api.WIN_HEIGHT)) {
        if (id != "대화") continue;
        auto parsed = DialogConfig::fromJson(record);
        if (auto* c = std::get_if<DialogConfig>(&parsed)) {
            c->text_rate = kNewLetterRate;
            return *c;
        }
    }
    DialogConfig c;
    c.text_rate = kNewLetterRate;
    return c;
}

// Absent entries at the end are left off; one in the middle takes `hole`, what the window counts
// an absent component as.
std::vector<double> listOf(const std::vector<Number>& parts, double hole) {
    std::size_t size = parts.size();
    while (size > 0 && !parts[size - 1]) --size;
    std::vector<double> out;
    for (std::size_t i = 0; i < size; ++i) out.push_back(parts[i].value_or(hole));
    return out;
}

// Applies each argument that is given to its field, by the field table's form of it.
class Editor {
public:
    Editor(const vm::Machine& m) : args_(m, "대사창수정") {}

    vm::Value value(const char* arg) const { return args_.raw(arg); }

    void operator()(const char*, const auto&, dialogarg::None) const {}

    void operator()(const char*, Number& field, dialogarg::PairPart arg) const {
        const auto parts = partsOf(arg.name);
        if (parts && arg.part < parts->size()) field = vm::parseNumericText((*parts)[arg.part]);
    }

    void operator()(const char*, std::optional<kova::ColorList>& field, dialogarg::Colour arg) const {
        const auto parts = partsOf(arg.name);
        if (!parts) return;
        if (parts->size() < 4 && !field)
            throw vm::ScriptError(std::string(arg.name) + " '" + value(arg.name).toText() +
                                  "' has fewer than four parts and there is no colour to keep the others from");
        std::vector<Number> rgba(4);
        for (std::size_t i = 0; i < 4; ++i) {
            if (i < parts->size()) rgba[i] = vm::parseNumericText((*parts)[i]);
            else if (i < field->size()) rgba[i] = (*field)[i];
        }
        field = listOf(rgba, 255);
    }

    void operator()(const char*, std::optional<kova::EffectList>& field, dialogarg::List arg) const {
        const auto parts = partsOf(arg.name);
        if (!parts) return;
        std::vector<Number> numbers(arg.count, 0.0);
        for (std::size_t i = 0; i < arg.count && i < parts->size(); ++i)
            numbers[i] = vm::parseNumericText((*parts)[i]);
        field = listOf(numbers, 0);
    }

    void operator()(const char*, Number& field, dialogarg::NumberOr arg) const {
        const vm::Value v = value(arg.name);
        if (!v.isNil()) field = numberOf(v).value_or(arg.notNumber);
    }

    // Written on every call: the value as a number when given (none when it is not one).
    void operator()(const char*, Number& field, dialogarg::Size arg) const {
        const vm::Value v = value(arg.name);
        if (!v.isNil()) field = numberOf(v);
    }

    void operator()(const char*, Number& field, dialogarg::Rate arg) const {
        if (auto n = numberOf(value(arg.name))) field = n;
    }

    void operator()(const char*, std::optional<std::string>& field, dialogarg::Text arg) const {
        const vm::Value v = value(arg.name);
        if (!v.isNil()) field = v.toText();
    }

    void operator()(const char*, std::optional<bool>& field, dialogarg::Flag arg) const {
        const vm::Value v = value(arg.name);
        if (!v.isNil()) field = isYes(v);
    }

private:
    // The parts of a text split at commas; none when the argument is absent.
    std::optional<std::vector<std::string>> partsOf(const char* arg) const {
        const vm::Value v = value(arg);
        if (v.isNil()) return std::nullopt;
        if (!v.isText()) throw vm::ScriptError(std::string(arg) + " " + v.toText() + " is no text of numbers joined by commas");
        return vm::explode(v.text(), ",");
    }

    Args args_;
};

void applyAll(const Editor& e, DialogConfig& c) {
    kova::dialogConfigFields(c, e);
    kova::dialogNameFields(c.name, e);
    kova::dialogLinkBlockFields(c.linkBlock, e);
    kova::dialogCursorFields(c.cursor, e);
}

void dialogConfig(CommandContext& ctx, vm::Machine& m) {
    kova::Dialog& window = windowOf(ctx);
    const Editor editor(m);
    const vm::Value idValue = editor.value("아이디");
    if (idValue.isNil()) return;
    const std::string id = idValue.toText();
    std::shared_ptr<DialogConfig> stored = window.config(id);
    DialogConfig edited = stored ? *stored : startShape(ctx.api);
    applyAll(editor, edited);
    if (stored) *stored = std::move(edited);
    else stored = std::make_shared<DialogConfig>(std::move(edited));
    window.SetConfig(id, stored);
}

}  // namespace

void registerDialogConfigCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_DIALOG_CONFIG", [&ctx](vm::Machine& m) { dialogConfig(ctx, m); });
}

}  // namespace commands
