#pragma once
// Text and table functions shared by the whole player. Texts are byte strings.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vm/values/Value.h"

namespace vm {

// Splits on a separator compared as plain bytes; a one-byte text is kept whole.
std::vector<std::string> explode(std::string_view text, std::string_view separator);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
// Drops a last extension of ASCII letters and digits that has at least one byte before its point.
std::string StripExtension(std::string_view text);
// Joins the text forms; an element that is neither text nor number fails.
std::string implode(const std::vector<Value>& list, std::string_view separator);
template <class Table>
size_t Count(const Table& table) {
    return table.size();
}
// Form encoding: LF -> CRLF, bytes other than ASCII letters, digits and space as %XX, space as '+'.
std::optional<std::string> urlencode(const std::optional<std::string>& text);

}  // namespace vm
