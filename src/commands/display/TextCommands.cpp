// "텍스트": a text node in a font, with colour, outline, shadow and glow. 내용 wins over 텍스트 when
// it is not empty; an empty text puts up nothing.
#include <array>
#include <optional>
#include <string>

#include "api/Api.h"
#include "api/nodes/Label.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "vm/Machine.h"

namespace commands {
namespace {

// "왼쪽", "중앙", "오른쪽" to the label's anchor; none for another value.
std::optional<std::pair<double, double>> alignment(const vm::Value& v) {
    // The type is checked before text() is read; a value that is no text counts as unknown, like
    // an unlisted word.
    if (!v.isText()) return std::nullopt;
    if (v.text() == "왼쪽") return std::pair(0.0, 0.5);
    if (v.text() == "중앙") return std::pair(0.5, 0.5);
    if (v.text() == "오른쪽") return std::pair(1.0, 0.5);
    return std::nullopt;
}

// Keeps an argument that was not given apart from one given as zeros: nil yields nullopt, and the
// caller then skips that decoration; anything else is split into N numbers.
template <std::size_t N>
std::optional<std::array<double, N>> givenPieces(const Args& a, std::string_view arg) {
    const vm::Value v = a.raw(arg);
    if (v.isNil()) return std::nullopt;
    return piecesOf<N>(v);
}

// Reads all arguments, stops if there is nothing to show, then sets up the label completely before
// attaching it and starting its entry effect.
void text(CommandContext& ctx, const Args& a) {
    std::string shown = a.text("내용");
    if (shown.empty()) shown = a.text("텍스트");
    const std::string id = a.text("아이디");
    const std::string font = a.text("글꼴", "NanumBarunGothic.ttf");
    const double size = a.numberOr("크기", 20.0, 20);
    const Position where = a.position();
    // An omitted 정렬 centres the label at 0.5, 0.5; an unknown one gives nullopt, and the anchor is
    // then not touched here.
    const auto align = alignment(a.raw("정렬", "중앙"));
    const auto colour = a.colour("색상", "255,255,255", {255, 255});
    const double opacity = a.numberOr("투명도", "255", 255);
    const Flip flip = a.flip();
    const auto stroke = givenPieces<5>(a, "외곽선");
    const auto shadow = givenPieces<7>(a, "그림자");
    const auto glow = givenPieces<4>(a, "글로우");
    const kova::ImageEffect* effect = entryEffect(a.raw("효과"));
    const double effectSeconds = a.numberOr("효과시간", 0.0, 0);
    const std::string parent = a.text("부모");
    const bool inScreenShots = a.yes("스크린샷노출", true);
    const bool gui = a.yes("GUI");
    const bool preserve = a.yes("항상표시");
    // This test comes before create, so an empty text leaves no half-built label behind.
    if (shown.empty()) return;

    auto label = kova::Label::create(ctx.api, id, shown, font, size);
    kova::Label& l = *label;
    l.setColor(colour[0], colour[1], colour[2]);
    l.setOpacity(opacity);
    l.setFlip(flip.horizontal, flip.vertical);
    where.apply(l);
    // The anchor decides which part of the label lies at its position: with "오른쪽" (1.0, 0.5), a
    // label 200 wide at x 300 spans 100 to 300.
    if (align) l.setAnchorPoint(align->first, align->second);
    if (gui) putOnInterfaceLayer(l, ctx.interfaceLayers.z(a.command()));
    if (stroke) l.setStroke((*stroke)[0], (*stroke)[1], (*stroke)[2], (*stroke)[3], (*stroke)[4]);
    // Scripts give dy downward; the label takes it upward.
    if (shadow)
        l.setShadow((*shadow)[0], (*shadow)[1], (*shadow)[2], (*shadow)[3], (*shadow)[4], -(*shadow)[5], (*shadow)[6]);
    if (glow) l.setGlow((*glow)[0], (*glow)[1], (*glow)[2], (*glow)[3]);
    l.setIncludeScreenShot(inScreenShots);
    l.setPreserve(preserve);
    ctx.api.AttachDisplay(label, parent);
    // The effect runs last, on a label that is already attached and has its final opacity and
    // anchor; a null effect means the label simply appears.
    if (effect) (*effect)(l, effectSeconds);
}

}  // namespace

void registerTextCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_TEXT", [&ctx](vm::Machine& m) { text(ctx, Args(m, "텍스트")); });
}

}  // namespace commands
