// Value commands: each computes one value and hands it back as the command's result. "수변환",
// "소수점버림", "반올림" convert and round numbers; "문자열일부" cuts a text by bytes; "타입체크" and
// "변수" read and write a variable by a computed name; "제이슨파싱" and "엑셀" read JSON texts and sheet
// documents; "현재환경" and "시간정보" report the build, the platform and the clock; "랜덤" draws from
// the Api's uniform source and also leaves the number in "랜덤값".
#include <cmath>
#include <ctime>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/Api.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/flow/SheetData.h"
#include "vm/Machine.h"
#include "vm/values/TextUtils.h"

namespace commands {
namespace {

constexpr const char* kRandomVariable = "랜덤값";
constexpr const char* kNestedValue = "{배열}";

// Bytes start .. start + length - 1 of the text, positions from 1, negative ones from the end.
std::string byteRun(const std::string& text, double start, double length) {
    const double size = static_cast<double>(text.size());
    double first = std::trunc(start);
    double last = std::trunc(start + length - 1);
    if (std::isnan(first) || std::isnan(last)) return "";
    if (first < 0) first += size + 1;
    if (last < 0) last += size + 1;
    if (first < 1) first = 1;
    if (last > size) last = size;
    if (first > last) return "";
    return text.substr(static_cast<size_t>(first) - 1, static_cast<size_t>(last - first) + 1);
}

vm::Value environment(const CommandContext& ctx, const std::string& kind) {
    const PlatformId p = ctx.platform;
    if (kind == "리모트") return 1;
    if (kind == "프리뷰") return 0;
    if (kind == "익스포트") return ctx.exported ? 1 : 0;
    if (kind == "모바일") return p == PlatformId::Android || p == PlatformId::IOS ? 1 : 0;
    if (kind == "운영체제") {
        switch (p) {
        case PlatformId::Windows: return "윈도우즈";
        case PlatformId::MacOS: return "맥OS";
        case PlatformId::Android: return "안드로이드";
        case PlatformId::IOS: return "iOS";
        case PlatformId::Other: return "알수없음";
        }
    }
    return 0;
}

std::string localTime(double epochSeconds, const char* format) {
    const auto t = static_cast<std::time_t>(std::floor(epochSeconds));
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    char out[64];
    const size_t n = std::strftime(out, sizeof out, format, &local);
    return std::string(out, n);
}

vm::Value dateInfo(const kova::Api& api, const std::string& type) {
    if (type == "현재초") return std::floor(api.wallClock());
    if (type == "년월일") return localTime(api.wallClock(), "%Y-%m-%d");
    if (type == "년월일시분초") return localTime(api.wallClock(), "%Y-%m-%d %X");
    return 0;
}

vm::Value typeName(const vm::Value& v) {
    switch (v.kind()) {
    case vm::Value::Kind::Nil: return "없음";
    case vm::Value::Kind::Text: return "문자열";
    case vm::Value::Kind::Number: return "숫자";
    default: return "그외";
    }
}

vm::Value scalarOf(const nlohmann::json& j) {
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_boolean()) return j.get<bool>();
    return {};
}

// 키 walks object members by name, segment by segment; arrays hold no named members.
vm::Value jsonAt(const std::string& source, const std::string& key) {
    nlohmann::json doc = nlohmann::json::parse(source, nullptr, false);
    if (doc.is_discarded()) doc = nlohmann::json::object();
    if (!doc.is_object() && !doc.is_array()) return scalarOf(doc);
    const nlohmann::json* at = &doc;
    for (const std::string& segment : vm::explode(key, "/")) {
        if (!at->is_object()) return 0;
        auto it = at->find(segment);
        if (it == at->end()) return 0;
        at = &*it;
    }
    if (at->is_object() || at->is_array()) return kNestedValue;
    return scalarOf(*at);
}

double finiteBound(const Args& a, std::string_view arg, double fallback) {
    const double v = a.number(arg, fallback);
    if (!std::isfinite(v)) throw vm::ScriptError(std::string(arg) + " is not a finite number");
    return v;
}

// A whole number between the bounds cut down to whole numbers (4.5 to 9 draws 4 to 9), each equally
// likely.
double draw(kova::Api& api, double low, double high) {
    api.uniform();  // the first number of every draw is dropped
    if (low == high) return low;
    const double first = std::floor(low), last = std::floor(high);
    return std::min(last, first + std::floor(api.uniform() * (last - first + 1)));
}

void variable(vm::Machine& m) {
    const Args a(m, "변수");
    const std::string id = a.text("아이디");
    if (vm::Value v = a.raw("값"); !v.isNil()) {
        m.vars().set(id, std::move(v));
        if (vm::isPersistentName(id) && m.hooks.VarSave) m.hooks.VarSave(id, m.vars().get(id));
    }
    vm::Value now = m.vars().get(id);
    m.returnValue(now.isNil() ? vm::Value(0) : std::move(now));
}

}  // namespace

void registerValueCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_TOINT", [](vm::Machine& m) {
        m.returnValue(numberOf(Args(m, "수변환").raw("값", "")).value_or(0));
    });
    handlers.set("HBX_GET_ENVIRONMENT", [&ctx](vm::Machine& m) {
        m.returnValue(environment(ctx, Args(m, "현재환경").text("종류")));
    });
    handlers.set("HBX_GET_XLSX_DATA", [&ctx](vm::Machine& m) {
        const Args a(m, "엑셀");
        m.returnValue("");
        const vm::Value file = a.raw("파일명");
        if (file.isNil()) return;
        auto cell = sheetCell(ctx, file.toText(), a.text("시트"), a.text("행", "0"), a.text("열", "0"));
        if (cell) m.returnValue(std::move(*cell));
    });
    handlers.set("HBX_FLOOR", [](vm::Machine& m) {
        m.returnValue(std::floor(Args(m, "소수점버림").number("수", 0)) + 0.0);
    });
    handlers.set("HBX_ROUND", [](vm::Machine& m) {
        m.returnValue(std::floor(Args(m, "반올림").number("수", 0) + 0.5) + 0.0);
    });
    handlers.set("HBX_VALUE_TYPE_CHECK", [](vm::Machine& m) {
        m.returnValue(typeName(m.vars().get(Args(m, "타입체크").text("변수명"))));
    });
    handlers.set("HBX_STRING_SUB", [](vm::Machine& m) {
        const Args a(m, "문자열일부");
        m.returnValue(byteRun(a.text("문자열"), a.numberOr("시작", 0, 0), a.numberOr("길이", 5, 5)));
    });
    handlers.set("HBX_GETSET_VARIABLE", variable);
    handlers.set("HBX_JSON_PARSE", [](vm::Machine& m) {
        const Args a(m, "제이슨파싱");
        m.returnValue(jsonAt(a.text("원문"), a.text("키")));
    });
    handlers.set("HBX_RANDOM", [&ctx](vm::Machine& m) {
        const Args a(m, "랜덤");
        double low = finiteBound(a, "시작", 0), high = finiteBound(a, "끝", 100);
        if (high < low) std::swap(low, high);
        const double r = draw(ctx.api, low, high);
        m.vars().set(kRandomVariable, r);
        m.returnValue(r);
    });
    handlers.set("HBX_DATEINFO", [&ctx](vm::Machine& m) {
        m.returnValue(dateInfo(ctx.api, Args(m, "시간정보").text("타입")));
    });
}

}  // namespace commands
