#pragma once
// Packaged names. Below its top folder, every component of a logical path is stored as the base64
// of its text in CP949, with "=" written "_", "+" written "_0_" and "/" written "__0"; a file keeps
// its extension, and a scene module is further prefixed "hbx_" and ends in ".hbc":
//   image/bg/img2.jpg -> image/Ymc_/aW1nMg__.jpg      로드.hbx -> scene/hbx_t8615Q__.hbc
// Every function gives nothing, with the reason in error, for a text with a character that CP949
// lacks (or that is not UTF-8) and for an empty component.
#include <optional>
#include <string>
#include <string_view>

namespace pack {

// The base64 form of the bytes, with the three substitutions.
std::string encodeNameBytes(std::string_view bytes);

// UTF-8 to CP949 (glibc's iconv).
std::optional<std::string> toCp949(std::string_view utf8, std::string& error);

// One component: the whole name, or with keepExtension the name up to its last '.' (not a leading
// one) encoded and the extension as it is.
std::optional<std::string> packagedComponent(std::string_view name, bool keepExtension, std::string& error);

// A file below a top folder ("image", "sound", "font", "etc"): "top/" + folders + file with extension.
std::optional<std::string> packagedFilePath(std::string_view top, std::string_view logical, std::string& error);

// A scene module by logical name, which ends in ".hbx": "scene/" + folders + "hbx_" + name + ".hbc".
std::optional<std::string> packagedScenePath(std::string_view logical, std::string& error);

// A project module by name ("Animation", "KovaLib.hbc"): "module/" + name less ".hbc" + ".hbc".
std::optional<std::string> packagedModulePath(std::string_view name, std::string& error);

}  // namespace pack
