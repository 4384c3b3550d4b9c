/*
 * Turns readable paths into the names files have inside the pack. For one path component,
 * packagedComponent() converts the text with toCp949() and spells the bytes with
 * encodeNameBytes(). The three path functions first encode the folders through packagedFolders(),
 * which hands back the last component in `file`, and then add their own prefix and ending to that.
 * A failure at any step gives nothing, and the reason set there travels up in `error` unchanged.
 */
#include "pack/PackagedName.h"

#include <iconv.h>
#include <openssl/evp.h>

#include <cerrno>
#include <vector>

namespace pack {
namespace {

// The folders of a logical path, each encoded, with "/" after each; error when one fails.
std::optional<std::string> packagedFolders(std::string_view logical, std::string_view& file, std::string& error) {
    std::string out;
    size_t start = 0;
    while (true) {
        size_t slash = logical.find('/', start);
        if (slash == std::string_view::npos) break;
        // With keepExtension false, a dot in a folder name is encoded along with the rest. An
        // empty folder, as in "a//b", is refused by the call.
        auto folder = packagedComponent(logical.substr(start, slash - start), false, error);
        if (!folder) return std::nullopt;
        out += *folder + "/";
        start = slash + 1;
    }
    // This is a view into `logical`, valid as long as that text is. It is empty when the path ends
    // in '/', which the callers then refuse.
    file = logical.substr(start);
    return out;
}

}  // namespace

std::string encodeNameBytes(std::string_view bytes) {
    // Four characters for each started group of three bytes, plus the NUL: 5 bytes need 4 * 2 + 1
    // = 9.
    std::vector<unsigned char> b64(4 * ((bytes.size() + 2) / 3) + 1);
    int n = EVP_EncodeBlock(b64.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    std::string out;
    for (int i = 0; i < n; ++i) {
        // A '/' left in would split the name into two path components. "img2" has 4 bytes, so its
        // base64 ends in "==", which becomes "__".
        switch (b64[i]) {
            case '=': out += "_"; break;
            case '+': out += "_0_"; break;
            case '/': out += "__0"; break;
            default: out += static_cast<char>(b64[i]);
        }
    }
    return out;
}

std::optional<std::string> toCp949(std::string_view utf8, std::string& error) {
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        error = "this system's iconv has no CP949";
        return std::nullopt;
    }
    // A CP949 character takes at most two bytes and a UTF-8 one at least one, so twice the input
    // is enough and the output cannot run full.
    std::string in(utf8), out(utf8.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Saved at once, because iconv_close() may change errno before the message is chosen.
    int err = errno;
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) {
        error = "'" + std::string(utf8) + "' has " +
                (err == EILSEQ ? "a character that CP949 lacks or a byte that is not UTF-8" : "a cut character");
        return std::nullopt;
    }
    // outLeft counts the bytes not written; cutting them leaves just the converted text.
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<std::string> packagedComponent(std::string_view name, bool keepExtension, std::string& error) {
    std::string_view stem = name, ext;
    if (keepExtension) {
        size_t dot = name.rfind('.');
        // "a.tar.gz" splits into "a.tar" and ".gz". In a name whose one dot comes first, dot is 0
        // and the whole name counts as stem.
        if (dot != std::string_view::npos && dot > 0) stem = name.substr(0, dot), ext = name.substr(dot);
    }
    if (stem.empty()) {
        error = "an empty name in a path";
        return std::nullopt;
    }
    auto bytes = toCp949(stem, error);
    if (!bytes) return std::nullopt;
    return encodeNameBytes(*bytes) + std::string(ext);
}

std::optional<std::string> packagedFilePath(std::string_view top, std::string_view logical, std::string& error) {
    std::string_view file;
    auto folders = packagedFolders(logical, file, error);
    if (!folders) return std::nullopt;
    auto name = packagedComponent(file, true, error);
    if (!name) return std::nullopt;
    return std::string(top) + "/" + *folders + *name;
}

std::optional<std::string> packagedScenePath(std::string_view logical, std::string& error) {
    static constexpr std::string_view kExt = ".hbx";
    std::string_view file;
    auto folders = packagedFolders(logical, file, error);
    if (!folders) return std::nullopt;
    // The <= also refuses a bare ".hbx", which would leave no name to encode.
    if (file.size() <= kExt.size() || file.substr(file.size() - kExt.size()) != kExt) {
        error = "'" + std::string(logical) + "' is no scene name: it ends in \".hbx\"";
        return std::nullopt;
    }
    auto name = packagedComponent(file.substr(0, file.size() - kExt.size()), false, error);
    if (!name) return std::nullopt;
    return "scene/" + *folders + "hbx_" + *name + ".hbc";
}

std::optional<std::string> packagedModulePath(std::string_view name, std::string& error) {
    static constexpr std::string_view kExt = ".hbc";
    // The ending is optional here, unlike for scenes: "KovaLib" and "KovaLib.hbc" give the same
    // path. A bare ".hbc" is not cut, so it is encoded as a name.
    if (name.size() > kExt.size() && name.substr(name.size() - kExt.size()) == kExt) name.remove_suffix(kExt.size());
    std::string_view file;
    auto folders = packagedFolders(name, file, error);
    if (!folders) return std::nullopt;
    auto packaged = packagedComponent(file, false, error);
    if (!packaged) return std::nullopt;
    return "module/" + *folders + *packaged + ".hbc";
}

}  // namespace pack
