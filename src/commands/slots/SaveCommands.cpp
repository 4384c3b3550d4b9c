// Save slots: "저장" writes a slot whole or not at all, "저장체크" reads its information, "저장삭제"
// removes it, "스크린샷" writes a picture of the screen, and "불러오기" replaces the running game with
// a slot's. A load reads and checks the whole slot before its first timer: a slot it cannot restore
// is refused with a message and the game goes on untouched. Its two timers have engine ids, so no
// save stores them.
#include <filesystem>
#include <memory>

#include "api/Api.h"
#include "api/media/FileExistence.h"
#include "api/ScriptPath.h"
#include "api/media/ScreenShot.h"
#include "api/Timer.h"
#include "base/BackgroundWriter.h"
#include "base/Log.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/slots/SlotFolder.h"
#include "commands/slots/SlotRecords.h"
#include "engine/Director.h"
#include "engine/image/PngWriter.h"
#include "engine/gfx/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "vm/Machine.h"
#include "vm/values/ValueJson.h"

namespace commands {
namespace {

constexpr const char* kClearTimer = "KOVA_Load_Clear";
constexpr const char* kRestoreTimer = "KOVA_Load_Restore";
constexpr double kClearDelay = 1.0;
constexpr double kRestoreDelay = 0.5;

std::string writableOf(CommandContext& ctx) { return ctx.api.files().writablePath(); }

// The slot's folder name, or nothing after printing why the number names none.
std::optional<std::string> slotOf(CommandContext& ctx, const Args& a) {
    SlotName s = slotName(a.raw("번호", ""));
    if (!s.error.empty()) {
        ctx.vm.print(a.command() + ": " + s.error + "; nothing done");
        return std::nullopt;
    }
    return s.name;
}

// The records and the screen are taken here; the PNG, the files, their flushes and the swap into
// place are the writer thread's. Every reader of slots waits for it first.
void save(CommandContext& ctx, const Args& a) {
    auto name = slotOf(ctx, a);
    if (!name) return;
    auto files = captureSlot(ctx, a.raw("저장제목", ""));
    if (auto* err = std::get_if<std::string>(&files)) {
        ctx.vm.print("저장 " + *name + ": " + *err);
        return;
    }
    auto write = std::make_shared<SlotWrite>();
    write->files = std::get<std::vector<SlotFile>>(std::move(files));
    write->stopAfter = ctx.slotWriteStopAfter;
    const std::string writable = writableOf(ctx);
    auto pixels = std::make_shared<std::optional<engine::Image>>(kova::screenPixels(ctx.api));
    write->screenshot = [pixels](const std::string& path) -> std::optional<std::string> {
        if (!*pixels) return "the screen could not be captured";
        std::string error;
        if (!engine::savePngAtLevel(**pixels, path, engine::kPngFastest, error)) return "the screenshot was not written: " + error;
        return std::nullopt;
    };
    const std::string slot = *name;
    auto replaced = std::make_shared<std::string>();
    base::BackgroundWriter& writer = ctx.api.director().writer();
    ctx.slotOutcomes.handed(slot);
    writer.submit(
        "저장 " + slot, [writable, slot, write, replaced] { return writeSlotFolder(writable, slot, *write, replaced.get()); },
        [&ctx, writable, slot, alive = std::weak_ptr<void>(ctx.alive)](const std::optional<std::string>& err) {
            if (alive.expired()) {
                if (err) base::logf("저장 %s: %s\n", slot.c_str(), err->c_str());
                return;
            }
            ctx.slotOutcomes.ended(slot, !err);
            if (err) {
                ctx.vm.print("저장 " + slot + ": " + *err);
                return;
            }
            // A picture of the slot shown before (the slot screens show it) is read again from the new file.
            if (auto file = kova::joinInside(writable, "save/" + slot + "/screenshot.png", "저장")) {
                ctx.api.director().textures().remove(*file);
                ctx.api.director().textures().remove(ctx.api.exists().where(*file));
            }
        });
    // The old slot, under a hidden name no reader looks at, goes after the new one is in place.
    writer.tidy("저장 " + slot, [replaced]() -> std::optional<std::string> {
        if (replaced->empty()) return std::nullopt;
        std::error_code ec;
        std::filesystem::remove_all(*replaced, ec);
        if (ec) return "cannot remove the old slot " + *replaced + ": " + ec.message();
        return std::nullopt;
    });
}

std::string refusal(const std::string& slot, const std::string& fault) {
    return "저장 " + slot + "을(를) 불러올 수 없습니다: " + fault;
}

// 1 for a slot whose folder is there and whose "info" reads, of whatever version ("불러오기" names
// any other fault); 0 right after a save of the slot that did not land, which the check waited for.
// A broken slot's fault is printed the first time a check meets it.
double checkSave(CommandContext& ctx, vm::Machine& m, const Args& a) {
    double result = 0;
    if (auto name = slotOf(ctx, a)) {
        const bool awaited = ctx.slotOutcomes.onItsWay(*name);
        auto read = readSlotInfo(ctx, *name);
        // A save that did not land has printed why; the slot on disk is not the one it was asked for.
        const bool unlanded = awaited && !ctx.slotOutcomes.lastLanded(*name);
        if (auto* i = std::get_if<SlotInfo>(&read); i && !unlanded) {
            result = 1;
            ctx.slotOutcomes.forgetFault(*name);
            auto title = vm::valueFromJson(i->name);
            m.assign("저장체크.제목", title ? *title : vm::Value(""));
            m.assign("저장체크.타임", i->time);
            m.assign("저장체크.데이트", i->date);
            m.print((title ? title->toText() : std::string()) + " " + vm::Value(i->time).toText() + " " + i->date);
        } else if (auto* f = std::get_if<SlotFault>(&read); f && f->absent) {
            ctx.slotOutcomes.forgetFault(*name);
        } else if (f && ctx.slotOutcomes.firstMeeting(*name, f->what)) {
            m.print("저장체크: " + refusal(*name, f->what));
        }
    }
    m.assign("저장체크.결과", result);
    return result;
}

void refuse(CommandContext& ctx, const std::string& slot, const std::string& fault) {
    const std::string text = refusal(slot, fault);
    ctx.vm.print("불러오기: " + text);
    if (ctx.messageBox) ctx.messageBox(text, "불러오기");
}

// After the teardown: the main scene runs again rather than leave a dead screen.
void restoreFailed(CommandContext& ctx, const std::string& slot, const std::string& fault) {
    ctx.vm.print("불러오기 " + slot + ": the restore failed: " + fault);
    if (ctx.runMainScene) ctx.runMainScene();
    else ctx.vm.print("불러오기: no main scene to run again");
}

void load(CommandContext& ctx, vm::Machine& m, const Args& a) {
    m.print("****************HBX_VM_LOAD****************");
    auto name = slotOf(ctx, a);
    if (!name) return;
    auto read = readSlot(ctx, *name);
    if (auto* err = std::get_if<std::string>(&read)) {
        refuse(ctx, *name, *err);
        return;
    }
    std::shared_ptr<ReadSlot> slot = std::get<std::shared_ptr<ReadSlot>>(std::move(read));
    const std::string slotName = *name;
    auto clear = kova::Timer::create(
        ctx.api, std::string(kClearTimer), kClearDelay,
        [&ctx, slot, slotName](kova::Timer&, double) {
            // The threads of the state being left go with it: none of them may run on in the
            // moment before the restore, when their macros are no longer registered.
            ctx.vm.discardThreads();
            ctx.vm.init();
            ctx.slotOutcomes.forgetFaults();
            ctx.api.Clear();
            if (ctx.initLibrary) ctx.initLibrary();
            auto restore = kova::Timer::create(
                ctx.api, std::string(kRestoreTimer), kRestoreDelay,
                [&ctx, slot, slotName](kova::Timer&, double) {
                    ctx.vm.print("");
                    ctx.vm.print("(Load called clear point)");
                    ctx.vm.print("");
                    if (auto err = restoreSlot(ctx, *slot)) restoreFailed(ctx, slotName, *err);
                },
                false);
            restore->run();
        },
        false);
    clear->run();
    m.stop();
}

}  // namespace

void registerSaveCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_SAVE", [&ctx](vm::Machine& m) { save(ctx, Args(m, "저장")); });
    handlers.set("HBX_VM_CHECKSAVE", [&ctx](vm::Machine& m) { m.returnValue(checkSave(ctx, m, Args(m, "저장체크"))); });
    handlers.set("HBX_SAVE_DELETE", [&ctx](vm::Machine& m) {
        Args a(m, "저장삭제");
        if (auto name = slotOf(ctx, a)) {
            ctx.api.director().writer().wait();
            ctx.slotOutcomes.forgetFault(*name);
            if (auto err = removeSlotFolder(writableOf(ctx), *name)) m.print("저장삭제 " + *name + ": " + *err);
        }
    });
    handlers.set("HBX_SCREENSHOT", [&ctx](vm::Machine& m) {
        const vm::Value file = Args(m, "스크린샷").raw("파일명", "");
        m.returnValue(file);
        const std::string path = file.toText();
        // A slot's picture is taken before the slot is first written: its folder is made here.
        if (const size_t slash = path.rfind('/'); slash != std::string::npos && kova::isSafeScriptPath(path))
            if (auto err = makeFoldersInside(writableOf(ctx), path.substr(0, slash))) {
                m.print("스크린샷 " + path + ": " + *err + "; not written");
                return;
            }
        kova::takeScreenShot(ctx.api, {}, path);
    });
    handlers.set("HBX_VM_LOAD", [&ctx](vm::Machine& m) { load(ctx, m, Args(m, "불러오기")); });
}

}  // namespace commands
