#pragma once
// The folder of a save slot on disk: "save/" + the slot number's text under the writable folder.
//
// A slot is written whole or not at all: every file goes into a fresh hidden folder beside the slot
// (".<slot>.tmp-XXXXXX"), each file and the folder are flushed to disk, then the folder takes the
// slot's place in one rename (an exchange with the old slot when there is one), "save/" is flushed
// and the old slot removed. A crash at any point leaves the old slot or the new one, whole; a failed
// write removes the hidden folder and leaves the old slot as it was. Hidden leftovers of an
// interrupted save are removed by the next save.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vm/values/Value.h"

namespace commands {

// The folder name a slot number gives: its text must be non-empty, hold no "/", "\" or NUL and
// not begin with ".", else `error` says why.
struct SlotName {
    std::string name;   // the folder's name
    std::string error;  // non-empty: the number names no folder
};
SlotName slotName(const vm::Value& number);

// "<writable>/save" and "<writable>/save/<name>".
std::string saveFolder(const std::string& writable);
std::string slotFolder(const std::string& writable, const std::string& name);

struct SlotFile {
    std::string name;
    std::string data;
};

struct SlotWrite {
    // Writes the screenshot to the path (in the hidden folder) and gives an error message on
    // failure; empty: no screenshot. It runs on a thread of its own while the records are written,
    // so it must touch nothing but its own data and the file.
    std::function<std::optional<std::string>(const std::string& path)> screenshot;
    std::vector<SlotFile> files;  // in writing order
    // Test-only: stop after this many files (the screenshot counts as the first), as a crash would,
    // leaving the hidden folder behind.
    std::optional<int> stopAfter;
};

// The whole atomic write; an error message naming what failed, or nothing. With `replaced`, the
// old slot's folder, now under its hidden name, is left for the caller to remove and named there
// (empty when there was none).
std::optional<std::string> writeSlotFolder(const std::string& writable, const std::string& name, const SlotWrite& write,
                                           std::string* replaced = nullptr);

// Makes the missing folders of `relative` (folder names joined by "/") below the writable folder,
// one by one, never descending through a link; an error message naming the first folder that is
// a link or cannot be made, or nothing.
std::optional<std::string> makeFoldersInside(const std::string& writable, const std::string& relative);

// Removes the slot's folder with everything in it; an error message, or nothing (also when the
// slot does not exist).
std::optional<std::string> removeSlotFolder(const std::string& writable, const std::string& name);

}  // namespace commands
