// Sliders: "슬라이더" puts up a 0-100 slider made of three pictures; the player's drags change it
// through its own control, outside the touch order. "슬라이더값" reads its value.
#include <memory>
#include <string>

#include "api/Api.h"
#include "api/nodes/Slider.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "vm/Machine.h"

namespace commands {
namespace {

// Without a message box the text goes to the machine's print, with the title in front.
void showMessage(CommandContext& ctx, const std::string& text) {
    if (ctx.messageBox) ctx.messageBox(text, ctx.title);
    else ctx.vm.print(ctx.title + ": " + text);
}

void slider(CommandContext& ctx, const Args& a) {
    const double value = a.numberOr("값", 0.0, 0);
    const Position where = a.position();
    const std::string id = a.text("아이디");
    const bool readOnly = a.yes("읽기전용");
    const std::string track = a.text("빈칸이미지", "코바/UI/sliderTrack2.png");
    const std::string fill = a.text("채움이미지", "코바/UI/sliderProgress2.png");
    const std::string thumb = a.text("앵커이미지", "코바/UI/sliderThumb.png");
    const std::string parent = a.text("부모");
    // The defaults differ: a slider appears in screenshots unless the script says no, and joins
    // the interface layer only if it says yes.
    const bool inScreenShots = a.yes("스크린샷노출", true);
    const bool gui = a.yes("GUI");
    // Nothing is put up without an id, which sliderValue needs to find the slider again.
    if (id.empty()) return;

    auto s = kova::Slider::create(ctx.api, id, track, fill, thumb);
    // Null does not tell which of the three pictures failed, so the message lists all their paths.
    if (!s) {
        std::string text = "슬라이더를 로딩할 수 없습니다. ";
        for (const std::string* picture : {&track, &fill, &thumb}) text += "\n이미지 이름 : " + *picture;
        showMessage(ctx, text);
        // This second hint concerns testing in the engine, so an exported game leaves it out.
        if (!ctx.exported) showMessage(ctx, "엔진에 이미지가 정상적으로 포함되어 있다면 '클린 테스트'를 진행해주시기 바랍니다.");
        return;
    }
    s->setValue(value);
    ctx.api.AttachDisplay(s, parent);
    if (readOnly) s->setEnabled(false);
    where.apply(*s);
    s->setIncludeScreenShot(inScreenShots);
    if (gui) putOnInterfaceLayer(*s, ctx.interfaceLayers.z(a.command()));
}

// A missing id or a node that is no slider reads as 0.0, which a script cannot tell from a slider
// standing at 0; textInputGet sets no value in that case.
void sliderValue(CommandContext& ctx, vm::Machine& m, const Args& a) {
    auto s = std::dynamic_pointer_cast<kova::Slider>(ctx.api.FindNode(a.text("아이디")));
    m.returnValue(s ? s->getValue() : 0.0);
}

}  // namespace

void registerSliderCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_SLIDER", [&ctx](vm::Machine& m) { slider(ctx, Args(m, "슬라이더")); });
    handlers.set("HBX_SLIDERVALUE", [&ctx](vm::Machine& m) { sliderValue(ctx, m, Args(m, "슬라이더값")); });
}

}  // namespace commands
