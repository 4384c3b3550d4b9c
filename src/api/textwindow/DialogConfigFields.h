#pragma once
// The fields of each text-window configuration record, once: the name a save keeps a field under
// and the argument of "대사창수정" that sets it, with the argument's form. `f(key, field, form)` is
// called for every field in the order the command applies its arguments; C is the record, const or
// not.
#include <cstddef>

#include "api/textwindow/DialogConfig.h"

namespace kova::dialogarg {

// The argument forms; `name` is the argument's name.
struct None {};  // no argument sets the field
struct PairPart {  // "a,b": the field takes part 0 or 1
    const char* name;
    std::size_t part;
};
struct Colour {  // "r,g,b,a"
    const char* name;
};
struct List {  // "n,n,...": always `count` numbers
    const char* name;
    std::size_t count;
};
struct NumberOr {  // a number, else `notNumber`
    const char* name;
    double notNumber;
};
struct Size {  // a number, or absent when it is none
    const char* name;
};
struct Rate {  // changed only by a number
    const char* name;
};
struct Text {
    const char* name;
};
struct Flag {  // true exactly for "예"
    const char* name;
};

}  // namespace kova::dialogarg

namespace kova {

template <class C, class F>
void dialogConfigFields(C& c, F&& f) {
    using namespace dialogarg;
    f("x", c.x, PairPart{"위치", 0});
    f("y", c.y, PairPart{"위치", 1});
    f("width", c.width, PairPart{"영역", 0});
    f("height", c.height, PairPart{"영역", 1});
    f("sound", c.sound, Text{"효과음"});
    f("keyName", c.keyName, NumberOr{"키입력", 59});
    f("lineGap", c.lineGap, NumberOr{"행간", 0});
    f("effect", c.effect, Text{"효과"});
    f("effectSec", c.effectSec, NumberOr{"효과시간", 0.25});
    f("appearAnim", c.appearAnim, Text{"나타남애니메이션"});
    f("disappearAnim", c.disappearAnim, Text{"사라짐애니메이션"});
    f("background_color", c.background_color, Colour{"색상"});
    f("text_color", c.text_color, Colour{"폰트색상"});
    f("text_rate", c.text_rate, Rate{"시간"});
    f("text_anim", c.text_anim, Text{"애니메이션"});
    f("marginX", c.marginX, PairPart{"여백", 0});
    f("marginY", c.marginY, PairPart{"여백", 1});
    f("font", c.font, Text{"폰트"});
    f("path", c.path, Text{"이미지"});
    f("size", c.size, Size{"폰트크기"});
    f("text_outline", c.text_outline, List{"폰트외곽선", 5});
    f("text_outglow", c.text_outglow, List{"폰트글로우", 4});
    f("text_shadow", c.text_shadow, List{"폰트그림자", 6});
}

template <class C, class F>
void dialogNameFields(C& c, F&& f) {
    using namespace dialogarg;
    f("x", c.x, PairPart{"이름창위치", 0});
    f("y", c.y, PairPart{"이름창위치", 1});
    f("width", c.width, PairPart{"이름창영역", 0});
    f("height", c.height, PairPart{"이름창영역", 1});
    f("background_color", c.background_color, Colour{"이름창색상"});
    f("text_color", c.text_color, Colour{"이름창폰트색상"});
    f("text_outline", c.text_outline, List{"이름창폰트외곽선", 5});
    f("text_outglow", c.text_outglow, List{"이름창폰트글로우", 4});
    f("text_shadow", c.text_shadow, List{"이름창폰트그림자", 6});
    f("font", c.font, Text{"이름창폰트"});
    f("path", c.path, Text{"이름창이미지"});
    f("text_size", c.text_size, Size{"이름창폰트크기"});
    f("text_align", c.text_align, None{});
}

template <class C, class F>
void dialogLinkBlockFields(C& c, F&& f) {
    using namespace dialogarg;
    f("color", c.color, Colour{"연결색상"});
    f("fitWidth", c.fitWidth, Flag{"연결넓이맞춤"});
    f("select", c.select, Text{"연결선택시이미지"});
    f("unselect", c.unselect, Text{"연결이미지"});
    f("linkSound", c.linkSound, Text{"연결선택효과음"});
}

template <class C, class F>
void dialogCursorFields(C& c, F&& f) {
    using namespace dialogarg;
    f("sprite", c.sprite, Text{"커서이미지"});
    f("anim", c.anim, Text{"커서애니메이션"});
    f("color", c.color, Colour{"커서색상"});
    f("width", c.width, PairPart{"커서크기", 0});
    f("height", c.height, PairPart{"커서크기", 1});
}

}  // namespace kova
