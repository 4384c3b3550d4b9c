// The player's side of each run-scene step (RunScene.h holds their order).
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "api/Api.h"
#include "api/UniformRandom.h"
#include "api/animation/AnimMgr.h"
#include "api/media/SoundRegistry.h"
#include "api/textwindow/Backlog.h"
#include "base/Log.h"
#include "boot/ContentVersion.h"
#include "boot/LargeBlocks.h"
#include "boot/Player.h"
#include "boot/ProjectInfo.h"
#include "boot/RemoteScreen.h"
#include "engine/media/AudioEngine.h"
#include "engine/platform/MessageBox.h"
#include "native/StringFile.h"
#include "vm/PersistentVariables.h"
#include "vm/module/ModulePath.h"

namespace boot {

// project_ is replaced only after the new record has parsed, so a failure leaves the earlier one
// in place.
void Player::loadProjectRecord() {
    auto text = readDataFile(package::kProjectRecord, false);
    if (!text) throw std::runtime_error(std::string("no project record ") + package::kProjectRecord);
    auto info = parseProjectInfo(*text);
    if (auto* err = std::get_if<std::string>(&info)) throw std::runtime_error(*err);
    project_ = std::get<ProjectInfo>(info);
    ScreenReSize(project_->width, project_->height);
}

// Both manifests are read and parsed before either member is assigned. A failure in one therefore
// leaves the old pair together, not a new file manifest beside an old image manifest.
void Player::reloadManifests() {
    auto files = readDataFile(package::kFileManifest, false);
    auto images = readDataFile(package::kImageManifest, false);
    // With both missing, the message names the file manifest.
    if (!files || !images)
        throw std::runtime_error(std::string("no manifest ") + (files ? package::kImageManifest : package::kFileManifest));
    auto parsedFiles = vm::FileManifest::parse(*files);
    if (auto* err = std::get_if<std::string>(&parsedFiles)) throw std::runtime_error(*err);
    auto parsedImages = vm::ImageManifest::parse(*images);
    if (auto* err = std::get_if<std::string>(&parsedImages)) throw std::runtime_error(*err);
    fileManifest_ = std::get<vm::FileManifest>(parsedFiles);
    imageManifest_ = std::get<vm::ImageManifest>(parsedImages);
}

void Player::resetMachine() { machine_.init(); }

// The first call builds the Api and what stands on it; later calls keep those objects and only
// refresh what they are given.
void Player::loadAnimationManager() {
    if (!api_) {
        audio_ = std::make_unique<engine::AudioEngine>();
        std::function<double()> wallClock;
        // The fixed clock moves with game time: an epoch of 1000 reads 1002.5 once now_ is 2.5.
        // Without the option the function stays empty.
        if (options_.clock) wallClock = [this, epoch = *options_.clock] { return epoch + now_; };
        api_ = std::make_unique<kova::Api>(
            kova::Platform{*director_, scheduler_, *files_, std::move(wallClock), nullptr, audio_.get()});
        // Seeded before the backlog, the sounds and the text window are built on the Api.
        if (options_.seed) api_->uniform = kova::seededUniform(*options_.seed);
        backlog_ = std::make_unique<kova::Backlog>(*api_);
        sounds_ = std::make_unique<kova::SoundRegistry>(*api_);
        textWindow_ = parts_.textWindow ? parts_.textWindow(*api_, *backlog_, *sounds_)
                                        : std::make_unique<DialogTextWindow>(*api_, *backlog_, *sounds_);
    }
    // Assigned on every call, since the manifests may have been read again; reloadManifests has to
    // run before this for the Api to get the new ones.
    api_->XVM = &machine_;
    api_->WIN_WIDTH = globals.WIN_WIDTH;
    api_->WIN_HEIGHT = globals.WIN_HEIGHT;
    api_->FILES = fileManifest_;
    api_->IMAGES = imageManifest_;
    api_->animMgr().init(machine_);
}

void Player::loadPersistentVariables() {
    // Changes not yet written would be lost to the older file read back.
    persistent_->VarFlush();
    persistent_->load(machine_);
}

void Player::clearDisplay() { api_->Clear(); }

int Player::mapLine(const std::string& scene, int line) {
    // The scene comes from the tool: it must stay inside the writable folder.
    if (!vm::isSafeModulePath(scene))
        throw std::runtime_error("module path '" + scene + "' is not a relative path inside the game");
    // Read straight from the writable folder: readModuleFile would prefer a packaged file of the
    // same name, whose lines may differ.
    std::string path = writable_ + scene + package::kModuleExtension;
    auto text = native::FILE_LoadString(path);
    if (!text) throw std::runtime_error("cannot read " + path + " to map line " + std::to_string(line));
    return vm::startIndexForLine(*text, line);
}

// The library and its context are made once and loaded once, but init runs on every call.
void Player::loadCommandLibrary() {
    // parts_.library is moved out here, so it can be taken only once; library_ holds it from then
    // on.
    if (!library_) library_ = parts_.library ? std::move(parts_.library) : makeTrialCommandLibrary();
    if (!libraryContext_) {
        // The box is made when a message is shown, so it gets the window as it is at that moment.
        auto messageBox = [this](const std::string& text, const std::string& title) {
            engine::makeMessageBox(options_.headless, window_.get())->show(text, title);
        };
        libraryContext_ = std::make_unique<LibraryContext>(LibraryContext{*api_, machine_, *backlog_, *sounds_, *textWindow_,
                                                                          *persistent_, globals, options_.seed,
                                                                          [this] { return now_; }, writable_,
                                                                          std::move(messageBox)});
        libraryContext_->headless = options_.headless;
        if (options_.headless)
            libraryContext_->browserOpened = [this](const std::string& url) { browserOpened_.push_back(url); };
        // The version is worked out when asked for, not here, because that means going through the
        // modules of the source folder.
        libraryContext_->contentVersion = [folder = root_ + package::kSourceFolder] {
            std::string version = contentVersion(folder, package::kModuleExtension);
            // Every module was parsed and dropped, mid-game: the heap would keep those pages.
            returnFreedHeapPages();
            return version;
        };
        libraryContext_->runMainScene = [this] { RunScene(titleScene(), std::nullopt); };
    }
    // The flag is set after load returns: if load throws, the next call tries it again instead of
    // going on to init.
    if (!libraryLoaded_) {
        library_->load(*libraryContext_);
        libraryLoaded_ = true;
    }
    library_->init(*libraryContext_);
}

void Player::awake() { machine_.Awake(); }

void Player::call(const std::string& macro, int startIndex) { machine_.call(macro, startIndex); }

// Tried from cheapest to dearest: macros the machine already has, then the manifest under both
// prefixes, and last the disk, where readModuleFile loads the whole file just to show that it is
// there.
bool Player::moduleExists(const std::string& name) {
    return machine_.macro(name) || fileManifest_.lookup("module/" + name) || fileManifest_.lookup("scene/" + name) ||
           readModuleFile(name);
}

// Moves the game clock by itself, outside tick, so the scheduler sees nothing of these seconds.
void Player::wait(double seconds) {
    now_ += seconds;
    // A fixed-step run counts the wait as game time only and does not sleep.
    if (options_.fixedStep) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The next measured frame would include the sleep and count it twice. With the flag, tick uses
    // one frame interval instead: after wait(0.2) the clock gains 0.2 s plus a single frame, not
    // 0.4 s.
    skipWaitInNextDt_ = true;
}

void Player::forgetLogPanel() {
    if (remote_) remote_->forgetLogPanel();
}

void Player::print(const std::string& line) { base::logLine(line); }

}  // namespace boot
