#pragma once
// The file manifest (logical key -> packaged path) and the image-size manifest, as the packer
// writes them: JSON objects {"image/bg/a.jpg": "image/XXXX.jpg"} and {"image/bg/a.jpg": {"w":..,"h":..}}.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vm/values/VariableStore.h"

namespace vm {

class FileManifest {
public:
    std::optional<std::string> lookup(std::string_view key) const;
    void set(const std::string& key, std::string path) { files_[key] = std::move(path); }
    size_t size() const { return files_.size(); }
    // Whether a module path (a packaged file less its four-letter extension, as OpenHBX opens it)
    // is one of the listed files.
    bool listsModule(std::string_view modulePath) const;
    // An error message when the text is not a JSON object of texts.
    static std::variant<FileManifest, std::string> parse(std::string_view json);

private:
    StringMap<std::string> files_;
};

struct ImageSize {
    int w = 0, h = 0;
};

class ImageManifest {
public:
    std::optional<ImageSize> lookup(std::string_view key) const;
    void set(const std::string& key, ImageSize s) { sizes_[key] = s; }
    size_t size() const { return sizes_.size(); }
    static std::variant<ImageManifest, std::string> parse(std::string_view json);

private:
    StringMap<ImageSize> sizes_;
};

// The start index that a source line maps to through the "lc:N | ln:M" markers of a compiled
// scene's text: the first marker (in file order) whose line is L, else L+1, ... up to L+10000; the
// whole number must match. 0 when none is found; 1 when a marker has no digits after "lc:", and
// for a line below 1. The markers are read in one pass.
int startIndexForLine(std::string_view moduleText, int line);

}  // namespace vm
