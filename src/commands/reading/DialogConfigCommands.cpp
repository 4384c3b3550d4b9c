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
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/ContextParts.h"
#include "commands/Families.h"
#include "commands/Library.h"
#include "vm/Machine.h"
#include "vm/TextUtils.h"

namespace commands {
namespace {

using kova::DialogConfig;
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

class Editor {
public:
    Editor(const vm::Machine& m) : args_(m, "대사창수정") {}

    vm::Value value(const char* arg) const { return args_.raw(arg); }

    void pair(const char* arg, Number& first, Number& second) const {
        const auto parts = partsOf(arg);
        if (!parts) return;
        if (parts->size() > 0) first = vm::parseNumericText((*parts)[0]);
        if (parts->size() > 1) second = vm::parseNumericText((*parts)[1]);
    }

    void colour(const char* arg, std::optional<kova::ColorList>& field) const {
        const auto parts = partsOf(arg);
        if (!parts) return;
        if (parts->size() < 4 && !field)
            throw vm::ScriptError(std::string(arg) + " '" + value(arg).toText() +
                                  "' has fewer than four parts and there is no colour to keep the others from");
        std::vector<Number> rgba(4);
        for (std::size_t i = 0; i < 4; ++i) {
            if (i < parts->size()) rgba[i] = vm::parseNumericText((*parts)[i]);
            else if (i < field->size()) rgba[i] = (*field)[i];
        }
        field = listOf(rgba, 255);
    }

    void list(const char* arg, std::size_t n, std::optional<kova::EffectList>& field) const {
        const auto parts = partsOf(arg);
        if (!parts) return;
        std::vector<Number> numbers(n, 0.0);
        for (std::size_t i = 0; i < n && i < parts->size(); ++i) numbers[i] = vm::parseNumericText((*parts)[i]);
        field = listOf(numbers, 0);
    }

    void number(const char* arg, Number& field, double notNumber) const {
        const vm::Value v = value(arg);
        if (!v.isNil()) field = numberOf(v).value_or(notNumber);
    }

    // Written on every call: the value as a number when given (none when it is not one).
    void size(const char* arg, Number& field) const {
        const vm::Value v = value(arg);
        if (!v.isNil()) field = numberOf(v);
    }

    void rate(const char* arg, Number& field) const {
        if (auto n = numberOf(value(arg))) field = n;
    }

    void text(const char* arg, std::optional<std::string>& field) const {
        const vm::Value v = value(arg);
        if (!v.isNil()) field = v.toText();
    }

    void flag(const char* arg, std::optional<bool>& field) const {
        const vm::Value v = value(arg);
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
    e.pair("위치", c.x, c.y);
    e.pair("영역", c.width, c.height);
    e.text("효과음", c.sound);
    e.number("키입력", c.keyName, 59);
    e.number("행간", c.lineGap, 0);
    e.text("효과", c.effect);
    e.number("효과시간", c.effectSec, 0.25);
    e.text("나타남애니메이션", c.appearAnim);
    e.text("사라짐애니메이션", c.disappearAnim);
    e.colour("색상", c.background_color);
    e.colour("폰트색상", c.text_color);
    e.rate("시간", c.text_rate);
    e.text("애니메이션", c.text_anim);
    e.pair("여백", c.marginX, c.marginY);
    e.text("폰트", c.font);
    e.text("이미지", c.path);
    e.size("폰트크기", c.size);
    e.list("폰트외곽선", 5, c.text_outline);
    e.list("폰트글로우", 4, c.text_outglow);
    e.list("폰트그림자", 6, c.text_shadow);

    auto& name = c.name;
    e.pair("이름창위치", name.x, name.y);
    e.pair("이름창영역", name.width, name.height);
    e.colour("이름창색상", name.background_color);
    e.colour("이름창폰트색상", name.text_color);
    e.list("이름창폰트외곽선", 5, name.text_outline);
    e.list("이름창폰트글로우", 4, name.text_outglow);
    e.list("이름창폰트그림자", 6, name.text_shadow);
    e.text("이름창폰트", name.font);
    e.text("이름창이미지", name.path);
    e.size("이름창폰트크기", name.text_size);

    auto& link = c.linkBlock;
    e.colour("연결색상", link.color);
    e.flag("연결넓이맞춤", link.fitWidth);
    e.text("연결선택시이미지", link.select);
    e.text("연결이미지", link.unselect);
    e.text("연결선택효과음", link.linkSound);

    auto& cursor = c.cursor;
    e.text("커서이미지", cursor.sprite);
    e.text("커서애니메이션", cursor.anim);
    e.colour("커서색상", cursor.color);
    e.pair("커서크기", cursor.width, cursor.height);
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
