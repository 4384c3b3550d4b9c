/*
 * Turns a text into an ordered run of letter and tag pieces, scanning each line byte by byte in
 * one of two modes, plain or inside a tag. The mode is a member while the gathered tag text is
 * local to one line, so calls on one splitter depend on their order.
 */
#include "commands/reading/TextSplitter.h"

#include "base/Utf8.h"
#include "vm/values/TextUtils.h"

namespace commands {

std::vector<TextPiece> TextSplitter::build_plaintText_To_extendArgu(std::vector<TextPiece> extra,
                                                                    std::string_view text) {
    // An empty text yields the extra pieces alone, without the leading "\n" piece, and leaves an
    // open tag open.
    if (text.empty()) return extra;
    std::vector<TextPiece> out;
    out.reserve(text.size() + extra.size() + 2);
    for (const std::string& line : vm::explode(text, "\n")) {
        out.push_back(TextPiece::letter("\n"));
        splitLine(line, out);
    }
    for (TextPiece& piece : extra) out.push_back(std::move(piece));
    return out;
}

void TextSplitter::splitLine(std::string_view line, std::vector<TextPiece>& out) {
    std::string buffer;
    std::size_t i = 0;
    while (i < line.size()) {
        const char byte = line[i];
        if (mode_) {
            buffer += byte;
            ++i;
            if (byte != '>') continue;
            mode_ = false;
            // "<b 1>" gives "b 1". A carried-over tag whose rest is only ">" leaves one byte here,
            // and size() - 2 would wrap around.
            const std::string inner = buffer.size() >= 2 ? buffer.substr(1, buffer.size() - 2) : std::string();
            std::vector<std::string> parts = vm::explode(inner, " ");
            kova::MarkupRecord record;
            record.name = parts.empty() ? std::string() : std::move(parts.front());
            for (std::size_t p = 1; p < parts.size(); ++p) record.args.push_back(std::move(parts[p]));
            out.push_back(TextPiece::tag(std::move(record)));
            buffer.clear();
            continue;
        }
        const bool lonelyOpen = byte == '<' && (i == 0 || line[i - 1] != '<') && (i + 1 >= line.size() || line[i + 1] != '<');
        if (lonelyOpen) {
            // Letters bypass the buffer, so it is empty here.
            out.push_back(TextPiece::letter(buffer));
            buffer.clear();
            buffer.push_back('<');
            mode_ = true;
            ++i;
            continue;
        }
        // One character, as the text window cuts letters: a bad byte alone.
        const std::size_t length = base::decodeUtf8At(line, i).length;
        out.push_back(TextPiece::letter(std::string(line.substr(i, length))));
        i += length;
    }
    // Non-empty only while a tag is open: "<co" goes out as text, and a next line "lor 1>" then
    // closes as the tag "or" with argument "1".
    if (!buffer.empty()) out.push_back(TextPiece::letter(std::move(buffer)));
}

}  // namespace commands
