#pragma once
// Positions, sizes and appear or disappear effects as script commands give them: a keyword
// ("화면중앙", "두배", "페이드") or numbers joined by commas ("640,360", "0.5,0.5"). Keywords match
// exactly; a blank before or after one makes it no keyword. The converters only compute: callers hand
// the results to setPosition and setScale of Node.
#include <utility>

#include "base/OrderedMap.h"
#include "vm/values/Value.h"

namespace kova {

class Node;

using Extent = std::pair<double, double>;  // width, height

// Centre of a box of w by h placed in the parent area, from its top-left corner with y downward.
using PositionRule = std::pair<double, double> (*)(Extent parent, double w, double h);
// Scale factors of a node with the given content size in the parent area.
using SizeRule = std::pair<double, double> (*)(Extent parent, double contentWidth, double contentHeight);
// Starts the effect's tween on the node over the seconds and returns at once. A disappear effect
// leaves the node in place; removing it afterwards is the caller's work.
using ImageEffect = void (*)(Node& node, double seconds);

// "왼쪽상단", "오른쪽상단", "화면중앙", "왼쪽하단", "오른쪽하단".
const base::OrderedMap<PositionRule>& fs_position();
// "원본크기", "두배", "화면맞춤" (the parent area over the content size per axis, 1 on an axis whose
// content size is 0, as for a picture that could not be loaded).
const base::OrderedMap<SizeRule>& fs_size();
// Appear and disappear effects: "페이드", "업페이드", "다운페이드", "줌인페이드", "줌아웃페이드".
// An appear effect puts the node into its start state at once and tweens it back to the state it had;
// either way the node's stored fields hold the end state from the call on.
const base::OrderedMap<ImageEffect>& fs_imageEffect();
const base::OrderedMap<ImageEffect>& fs_imageDeleteEffect();

// Script values are texts or numbers: a number is read as its text form (numberText), so 640 is "640";
// any other value is neither a keyword nor a number.
//
// The position to hand to setPosition: a keyword puts the node's box, as displayed (its anchor, its
// scale and its ancestors' scales), against that side of the parent area, measured from the area's
// top-left corner; otherwise "x,y" with 0 for a piece that is missing or no number.
std::pair<double, double> StrEnumToPos(const Node& node, const vm::Value& text);
// The scale to hand to setScale: a keyword, or "sx,sy" with 1 for a piece that is missing or no number.
std::pair<double, double> StrEnumToScale(const Node& node, const vm::Value& text);

}  // namespace kova
