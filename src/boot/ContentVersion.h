#pragma once
// The content version of a packaged game: a digest of what the positions a save slot holds depend
// on. For every compiled module, in the order of its logical name (the file manifest's key, else
// its path below the folder): the name and the path, and the shape of its body's and each macro's instruction
// list: the macro's name, the count of instructions, each one's kind and the macros its argument
// actions enter, and the label table. Texts, argument values, comments and source lines are not part
// of it, so an edited talk line keeps every slot; a moved, added or dropped instruction does not. A
// module that does not parse is taken by its bytes.
#include <string>

namespace boot {

// Empty when the folder holds no module. The file manifest is `folder`/files.json when there is one.
std::string contentVersion(const std::string& folder, const std::string& moduleExtension);

}  // namespace boot
