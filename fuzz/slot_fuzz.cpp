// Arbitrary bytes as a whole save slot, read by the real slot reader of a real command library: the
// input is a list of files, each "name=content" ended by a NUL byte. Names keep only [a-z0-9._]
// and never start with "."; the folder is written afresh for every input and read with readSlot
// and readSlotInfo, which must refuse with a message, never crash. The record readers are also
// fed the bytes directly, so their own checks are reached without a whole slot around them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/media/SoundRegistry.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "api/textwindow/DialogConfig.h"
#include "commands/Library.h"
#include "commands/slots/SlotFolder.h"
#include "commands/slots/SlotRecords.h"
#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/media/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "vm/Machine.h"
#include "vm/VmState.h"

namespace {

namespace fs = std::filesystem;

// The members stand in the order they depend on each other: api is built on director, scheduler
// and files, dialog on api, backlog and sounds, and library on vm and api. Keep a new member below
// whatever it refers to, since members are destroyed from the last to the first.
struct Player {
    fs::path root;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Director> director;
    engine::Scheduler scheduler;
    std::unique_ptr<engine::FileUtils> files;
    std::unique_ptr<kova::Api> api;
    std::unique_ptr<vm::Machine> vm;
    std::unique_ptr<kova::Backlog> backlog;
    std::unique_ptr<kova::SoundRegistry> sounds;
    std::unique_ptr<kova::Dialog> dialog;
    std::unique_ptr<commands::CommandLibrary> library;
};

// A file that cannot be opened gives an empty string, not an error.
std::string readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Null until makePlayer has finished. The object is never deleted: it serves every input, and the
// pointer keeps it reachable until the process ends.
Player* player = nullptr;

void makePlayer() {
    // The last argument 0 keeps a driver already chosen in the environment. Both must be set
    // before the window is opened.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto* p = new Player;
    // The process id keeps fuzzers running side by side out of each other's folders.
    p->root = fs::temp_directory_path() / ("kova-slot-fuzz-" + std::to_string(getpid()));
    fs::create_directories(p->root / "game");
    fs::create_directories(p->root / "writable");
    p->window = engine::Window::open({"slot fuzz", 64, 36, false, {1280, 720}});
    if (!p->window) std::abort();
    p->director = std::make_unique<engine::Director>(*p->window);
    p->files = std::make_unique<engine::FileUtils>((p->root / "game").string(), (p->root / "writable").string());
    // The clock is a constant, so the same input sees the same time on every run.
    p->api = std::make_unique<kova::Api>(kova::Platform{*p->director, p->scheduler, *p->files, [] { return 1.7e9; }});
    p->vm = std::make_unique<vm::Machine>();
    p->vm->hooks.print = [](const std::string&) {};
    const std::string libdef = readAll(KOVA_LIBDEF_MODULE);
    // The hook keeps its own copy of libdef, because it is called long after this function has
    // returned. Any other module name gets no text.
    p->vm->hooks.readModule = [libdef](const std::string& path) -> std::optional<std::string> {
        if (path == "libdef.hbx") return libdef;
        return std::nullopt;
    };
    p->backlog = std::make_unique<kova::Backlog>(*p->api);
    p->sounds = std::make_unique<kova::SoundRegistry>(*p->api);
    p->dialog = std::make_unique<kova::Dialog>(*p->api, *p->backlog, *p->sounds);
    p->dialog->install(*p->vm);
    p->api->XVM = p->vm.get();
    commands::CommandLibrary::Services s;
    s.writable = (p->root / "writable").string() + "/";
    s.dialog = p->dialog.get();
    s.backlog = p->backlog.get();
    s.sounds = p->sounds.get();
    s.contentVersion = "fuzz";
    // A record that does not read as a DialogConfig is dropped without a message, and the dialog
    // keeps the configurations it has. Capturing p by value is enough, as the Player lives until
    // the process ends.
    s.SetConfig = [p](const std::string& id, const nlohmann::json& record) {
        auto c = kova::DialogConfig::fromJson(record);
        if (auto* config = std::get_if<kova::DialogConfig>(&c))
            p->dialog->SetConfig(id, std::make_shared<kova::DialogConfig>(std::move(*config)));
    };
    s.UseConfig = [p](const std::string& id) { p->dialog->UseConfig(id); };
    p->library = std::make_unique<commands::CommandLibrary>(*p->vm, *p->api, s);
    // The order matters to whoever adds a step: the library is loaded before the machine's init
    // and initialised after it, and libdef.hbx is opened last, when the hooks and the library are
    // in place.
    p->library->load();
    p->vm->init();
    p->library->init();
    p->vm->OpenHBX("libdef.hbx");
    player = p;
    // std::atexit takes a plain function, so the lambda can capture nothing and finds the folder
    // through the global pointer. The error code overload keeps a failed removal from throwing
    // during exit.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(player->root, ec);
    });
}

// The slot folder "save/f" holding the input's files.
void writeSlot(std::string_view input) {
    const fs::path folder = player->root / "writable" / "save" / "f";
    std::error_code ec;
    // Files left by the previous input would otherwise mix with this one's, and a crash could not
    // be repeated from its input alone.
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    int files = 0;
    // The bytes "a=1", NUL, "b=2" give a file a holding 1 and a file b holding 2. Only files that
    // get written count towards the 64; skipped entries do not.
    while (!input.empty() && files < 64) {
        const size_t end = input.find('\0');
        std::string_view entry = input.substr(0, end);
        // The last entry may lack its NUL; the rest then becomes empty, which ends the loop.
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        // The first "=" splits the entry, so the content may hold more of them.
        const size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        std::string name;
        // Characters outside the set are dropped, not refused, so "a/b" becomes "ab". With no
        // slash left, a name cannot lead out of the slot folder.
        for (char c : entry.substr(0, eq))
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_') name += c;
        // This also skips "." and "..", which the filter above lets through. Two entries that
        // reduce to the same name write the same file, and the later one wins.
        if (name.empty() || name[0] == '.' || name.size() > 32) continue;
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << entry.substr(eq + 1);
        ++files;
    }
}

// The first byte picks the reader and the rest is its text, so the input must hold at least one
// byte; the caller returns early on an empty one.
void readRecords(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Handled before the JSON parse because slotName takes the text as it is.
    if (data[0] % 8 == 7) {
        commands::slotName(vm::Value(text));
        return;
    }
    auto parsed = commands::parseSlotJson(text);
    auto* j = std::get_if<nlohmann::json>(&parsed);
    if (!j) return;
    // The remainder 7 has already returned, so default stands for 6 alone. An input starting with
    // "0", byte 48, goes to showingFromJson, and one starting with "f", byte 102, to
    // stateFromJson.
    switch (data[0] % 8) {
    case 0: kova::showingFromJson(*j); break;
    case 1: kova::DialogConfig::fromJson(*j); break;
    case 2: kova::SoundRecord::fromJson(*j); break;
    case 3: kova::BgmRecord::fromJson(*j); break;
    case 4: kova::BacklogConfig::fromJson(*j); break;
    case 5: kova::HandlerDescriptor::fromJson(*j); break;
    default: vm::stateFromJson(*j); break;
    }
}

}  // namespace

// The player is made before the first input, so the window and GL set-up never count as an input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makePlayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The same bytes are used twice: here the first one is a selector, while writeSlot takes it as
    // the start of the first file's name.
    readRecords(data, size);
    writeSlot(std::string_view(reinterpret_cast<const char*>(data), size));
    commands::CommandContext& ctx = player->library->context();
    // The results are ignored, since a refusal is as good an outcome as a slot that reads; only a
    // crash counts.
    commands::readSlotInfo(ctx, "f");
    commands::readSlot(ctx, "f");
    return 0;
}
