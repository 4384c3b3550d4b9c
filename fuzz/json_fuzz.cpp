// The input becomes both files of one writable folder (made once per process in memory when the
// machine has a memory folder, else under the temporary folder). Loading must survive any content,
// and what is saved afterwards, names and values, must read back unchanged.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "native/PersistentStore.h"
#include "native/StringFile.h"
#include "vm/Machine.h"
#include "vm/PersistentVariables.h"

namespace {

// Every write is flushed to disk; on a disk that is most of the time of a run.
std::filesystem::path memoryFolder() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Removed with its files when the process ends normally.
struct Folder {
    std::string path;
    Folder() {
        path = (memoryFolder() / "kova-fuzz-json-XXXXXX").string();
        if (!::mkdtemp(path.data())) std::abort();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string& folder() {
    static const Folder f;
    return f.path;
}

// One start of the player on the folder: a reset machine with the files loaded.
struct Start {
    vm::Machine m;
    native::PersistentStore store;
    vm::PersistentVariables pv;
    explicit Start(const std::string& dir) : store(dir + "/UserDefault.data"), pv(store, dir) {
        m.hooks.print = [](const std::string&) {};
        m.init();
        pv.load(m);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string& dir = folder();
    if (native::FILE_SaveString(dir + "/UserDefault.data", input)) std::abort();
    if (native::FILE_SaveString(dir + "/UserSettings.data", input)) std::abort();

    // A text cut from the input (often not UTF-8), a number from its first bytes, a name from its tail.
    const std::string text = input.substr(0, 48);
    double number = 0;
    std::memcpy(&number, input.data(), std::min(size, sizeof number));
    const std::string rawName = "$" + input.substr(size > 16 ? size - 16 : 0);

    {
        Start first(dir);
        first.m.assign("$fuzzText", vm::Value(text));
        first.m.assign("$fuzzNumber", vm::Value(number));
        if (rawName != "$fuzzText" && rawName != "$fuzzNumber") first.m.assign(rawName, vm::Value(true));
        first.pv.VarFlush();
        if (first.pv.SettingSave("fullscreen", true)) std::abort();
    }

    Start again(dir);
    if (!(again.m.vars().get("$fuzzText") == vm::Value(text))) std::abort();
    if (rawName != "$fuzzText" && rawName != "$fuzzNumber" && !(again.m.vars().get(rawName) == vm::Value(true)))
        std::abort();
    const vm::Value n = again.m.vars().get("$fuzzNumber");
    if (!n.isNumber() || !(n.number() == number || (std::isnan(number) && std::isnan(n.number())))) std::abort();
    if (vm::loadSettings(dir + "/UserSettings.data")["fullscreen"] != true) std::abort();
    return 0;
}
