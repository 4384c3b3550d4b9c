// Entry fields: "입력필드" puts up a one-line text field (a tap opens text entry, a tap that another
// target takes closes it); "입력필드가져오기" reads what is typed in it.
#include <memory>
#include <string>

#include "api/Api.h"
#include "api/nodes/TextInput.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "vm/Machine.h"

namespace commands {
namespace {

// Reads every argument first, then creates the field, sets it up and attaches it to the parent
// last.
void textInput(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    const std::string placeholder = a.text("라벨", "무엇을 입력할까요?");
    const std::string content = a.text("내용");
    const std::string font = a.text("글꼴", "NanumBarunGothic.ttf");
    const double size = a.numberOr("크기", 20.0, 20);
    const auto colour = a.colour("색상", "255,255,255", {0, 0});
    const double limit = a.numberOr("길이제한", "0", 0);
    const bool password = a.yes("패스워드");
    const Position where = a.position();
    const std::string parent = a.text("부모");
    const bool gui = a.yes("GUI");

    // The interface flag goes into create itself; the slider and text commands call
    // putOnInterfaceLayer on a finished node instead.
    auto field = kova::TextInput::create(ctx.api, id, placeholder, content, font, size, gui);
    where.apply(*field);
    // A limit of 0, the default, or below leaves the length unset; the cast drops a fraction, so
    // 12.7 becomes 12.
    if (limit > 0) field->setMaxLength(static_cast<int>(limit));
    if (password) field->setPasswordMode(true);
    field->setColor(colour[0], colour[1], colour[2]);
    ctx.api.AttachDisplay(field, parent);
}

void textInputGet(CommandContext& ctx, vm::Machine& m, const Args& a) {
    // The cast gives null both for an id that finds nothing and for a node of another type; either
    // way no return value is set here.
    if (auto field = std::dynamic_pointer_cast<kova::TextInput>(ctx.api.FindNode(a.text("아이디"))))
        m.returnValue(field->string());
}

}  // namespace

void registerInputFieldCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    // Both handlers hold ctx by reference, so it has to outlive them.
    handlers.set("HBX_TEXTINPUT", [&ctx](vm::Machine& m) { textInput(ctx, Args(m, "입력필드")); });
    handlers.set("HBX_TEXTINPUT_GET", [&ctx](vm::Machine& m) { textInputGet(ctx, m, Args(m, "입력필드가져오기")); });
}

}  // namespace commands
