#include "lib/KovaLib.h"

#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/Library.h"
#include "lib/TitleRun.h"
#include "vm/HandlerRegistry.h"
#include "vm/Machine.h"

namespace kovalib {
namespace {

class KovaLib final : public commands::ReplacementLibrary {
public:
    explicit KovaLib(commands::CommandLibrary& engine) : engine_(engine) {}

    void open(bool first) override {
        if (first) takeOver();
        if (!own_) return;
        own_->init();
        startTitleRun(own_->context());
    }

private:
    void takeOver() {
        commands::CommandContext& engineCtx = engine_.context();
        vm::Machine& vm = engineCtx.vm;
        commands::CommandLibrary::Services services = engine_.services();
        services.interfaceLayers.set("이미지", kImageZ);
        services.interfaceLayers.set("터치영역", kImageZ);
        services.interfaceLayers.set("텍스트", kTextZ);
        services.interfaceLayers.set("슬라이더", kTextZ);
        services.fallbackDialogConfig = kFallbackTalk;

        // HBX_IMAGEedit is the image handler of a context of its own. That context registers first,
        // so that the game's context, registered last, answers the device side and builds every
        // stored callback kind.
        edit_ = std::make_unique<commands::CommandContext>(vm, engineCtx.api);
        commands::CommandLibrary::Services editServices = services;
        editServices.interfaceLayers.set("이미지수정", kImageEditZ);
        editServices.imageCommand = "이미지수정";
        commands::CommandLibrary::applyServices(*edit_, editServices);
        vm::HandlerRegistry scratch;
        commands::registerCommandFamilies(scratch, *edit_);

        // The engine library's pending device wait is not carried over.
        engineCtx.state.deviceWait.reset();
        own_ = std::make_unique<commands::CommandLibrary>(vm, engineCtx.api, std::move(services));
        own_->load();
        if (const vm::Handler* image = scratch.find("HBX_IMAGE")) vm.handlers.set("HBX_IMAGEedit", *image);
    }

    commands::CommandLibrary& engine_;
    std::unique_ptr<commands::CommandContext> edit_;
    std::unique_ptr<commands::CommandLibrary> own_;
};

}  // namespace

std::unique_ptr<commands::ReplacementLibrary> makeKovaLib(commands::CommandLibrary& engine) {
    return std::make_unique<KovaLib>(engine);
}

}  // namespace kovalib
