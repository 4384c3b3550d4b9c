/*
 * Converts between Value and JSON, handling nil here and leaving the encoding of numbers and texts
 * to the native helpers.
 */
#include "vm/values/ValueJson.h"

#include "native/JsonText.h"

namespace vm {

nlohmann::json valueToJson(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Nil: return nullptr;
    case Value::Kind::Number: return native::numberToJson(v.number());
    case Value::Kind::Text: return native::textToJson(v.text());
    case Value::Kind::Bool: return v.boolean();
    }
    return nullptr;
}

std::optional<Value> valueFromJson(const nlohmann::json& j) {
    // Null is answered first because it is a valid nil Value, whereas nullopt tells the caller
    // that the JSON can't be read.
    if (j.is_null()) return Value();
    auto s = native::scalarFromJson(j);
    if (!s) return std::nullopt;
    switch (s->kind) {
    case native::JsonScalar::Kind::Number: return Value(s->number);
    case native::JsonScalar::Kind::Text: return Value(std::move(s->text));
    case native::JsonScalar::Kind::Bool: return Value(s->boolean);
    }
    return std::nullopt;
}

}  // namespace vm
