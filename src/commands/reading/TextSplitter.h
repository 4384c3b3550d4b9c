#pragma once
// The text splitter of "독백" and "대화": a text becomes one-letter text pieces and inline tags.
//
// The text is cut into lines at every line break, and every line, the first included, begins with
// the piece "\n". A letter is one UTF-8 character as the text window cuts them (a byte that starts
// no valid character is a piece of its own). A single "<" opens a tag and ">" closes it: the tag's
// text between them, split at each blank, is the markup name and its arguments (empty ones kept);
// just before the tag an empty text piece is given. A "<" with another "<" beside it is a letter.
// A tag left open at the end of a line is given as text from its "<" onward and stays open: the
// next line, or the next text the splitter gets, is read as the rest of that tag, whose first byte
// is dropped at the closing ">" as if it were the "<".
#include <string>
#include <string_view>
#include <vector>

#include "api/textwindow/Dialog.h"

namespace commands {

struct TextPiece {
    bool isText = true;
    std::string text;          // a text piece
    kova::MarkupRecord markup;  // a markup piece

    static TextPiece letter(std::string text) { return {true, std::move(text), {}}; }
    static TextPiece tag(kova::MarkupRecord record) { return {false, {}, std::move(record)}; }
};

// One per library: the tag flag is carried across lines and calls.
class TextSplitter {
public:
    // `build_plaintText_To_extendArgu`: the pieces of the text in order, then the extra pieces.
    std::vector<TextPiece> build_plaintText_To_extendArgu(std::vector<TextPiece> extra, std::string_view text);

    bool inTag() const { return mode_; }

private:
    void splitLine(std::string_view line, std::vector<TextPiece>& out);

    bool mode_ = false;  // inside a tag
};

}  // namespace commands
