// Load time: the package and writable folders, the search paths, the persistent store, the
// machine's hooks, and where modules and data files are read from.
#include <filesystem>

#include "api/FrameOrder.h"
#include "base/Log.h"
#include "boot/Player.h"
#include "boot/headless/ShownLineLog.h"
#include "engine/platform/FileUtils.h"
#include "native/PersistentStore.h"
#include "native/StringFile.h"
#include "vm/PersistentVariables.h"
#include "vm/module/ModulePath.h"

namespace fs = std::filesystem;

namespace boot {

namespace {

// An empty path stays empty; adding the slash would turn it into the root folder.
std::string asFolder(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// With the error code nothing is thrown: a path that is missing or cannot be examined counts as no
// file.
bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

// The folders are settled first because the file utilities, the search paths and the persistent
// store are all built from them. A missing game folder or writable folder ends the start with a
// StartupError.
void Player::loadTime() {
    TraceStages::Scope stage(stages_, "load time");
    std::error_code ec;
    if (!fs::is_directory(options_.game, ec)) throw StartupError("the game folder " + options_.game + " does not exist");
    // Made absolute once, so a later change of the working directory does not move it:
    // "/games/x/../demo" becomes "/games/demo/".
    root_ = asFolder(fs::absolute(options_.game, ec).lexically_normal().string());
    std::string writable = options_.writable.empty() ? engine::FileUtils::defaultWritableFolder("kova") : options_.writable;
    writable_ = asFolder(fs::absolute(writable, ec).lexically_normal().string());
    files_ = std::make_unique<engine::FileUtils>(root_, writable_);
    if (!engine::FileUtils::isDirectoryExist(writable_))
        throw StartupError("the writable folder " + writable_ + " cannot be made");
    // Taken back from files_, so that the paths built below and the file utilities agree on one
    // spelling.
    writable_ = files_->writablePath();

    // Packaged files win over files the tool link stored under the same name.
    std::vector<std::string> paths{package::kSourceFolder, package::kResourceFolder, writable_};
    for (const auto& sub : package::kWritableSubfolders) paths.push_back(writable_ + sub);
    files_->setSearchPaths(paths);

    globals = PlayerGlobals{};
    // Drops the closing slash, "/home/u/kova/" to "/home/u/kova", and so relies on writable_
    // ending in one.
    std::string folder = writable_.substr(0, writable_.size() - 1);
    // Comes before persistent_, which is built on it.
    store_ = std::make_unique<native::PersistentStore>(writable_ + package::kPersistentFile);
    persistent_ = std::make_unique<vm::PersistentVariables>(*store_, folder);
    wireMachine();
    for (int i = 0; i < 3; ++i) base::logLine(writable_);
}

// The hooks capture only the player and look at its members when they are called. They can
// therefore be set before the text window, the line log and the library exist, and they follow the
// file manifest when it is read again.
void Player::wireMachine() {
    machine_.hooks.readModule = [this](const std::string& path) { return readModuleFile(path); };
    machine_.hooks.lookupFile = [this](const std::string& key) { return fileManifest_.lookup(key); };
    // The entry runs from scheduler_.tick, which Player::tick calls after moving the game clock;
    // the order constant sets its place among the scheduled callbacks.
    machine_.hooks.installFrameEntry = [this] {
        scheduler_.schedule([this](float dt) { machine_.frameEntry(dt); }, kova::frame_order::kMachineFrameEntry);
    };
    // The line log gets the text whether or not there is a window; without a window the text is
    // printed instead.
    machine_.hooks.addText = [this](vm::Machine& m, const std::vector<std::string>& chars) {
        if (lineLog_) lineLog_->text(m, chars);
        if (textWindow_) textWindow_->addText(m, chars);
        else PrintedTextWindow().addText(m, chars);
    };
    machine_.hooks.addMarkup = [this](vm::Machine& m, const std::string& name, const std::vector<std::string>& args) {
        if (lineLog_) lineLog_->markup(m, name, args);
        if (textWindow_) textWindow_->addMarkup(m, name, args);
        else PrintedTextWindow().addMarkup(m, name, args);
    };
    // Until loadCommandLibrary has made both the library and its context, the request is only
    // printed.
    machine_.hooks.openLibrary = [this](vm::Machine&, const std::string& library, bool first) {
        if (library_ && libraryContext_) library_->openLibrary(*libraryContext_, library, first);
        else machine_.print("module declares the library " + library + ", which is not loaded");
    };
    // This is the hook the command library puts back after its own libraries have replaced it;
    // without a library no action is made.
    machine_.hooks.makeTriggerAction = [this](const nlohmann::json& stored) -> std::optional<vm::TriggerAction> {
        if (!library_) return std::nullopt;
        return library_->makeTriggerAction(stored);
    };
}

// The order is the precedence: readModuleFile takes the first match, so a packaged module hides
// one of the same name in the writable folder.
std::vector<std::string> Player::moduleFolders() const {
    std::vector<std::string> out{root_ + package::kSourceFolder + "/", root_ + package::kResourceFolder + "/"};
    // An exported build runs only what it was packaged with.
    if (globals.IS_RELEASE) return out;
    out.push_back(writable_);
    for (const auto& sub : package::kWritableSubfolders) out.push_back(writable_ + sub + "/");
    return out;
}

// Both spellings are tried in one folder before the next is looked at, the one with the extension
// first. A packaged file without the extension thus wins over a writable file that has it. An
// unsafe path gives the same nullopt as a module that is not there.
std::optional<std::string> Player::readModuleFile(const std::string& modulePath) const {
    if (!vm::isSafeModulePath(modulePath)) return std::nullopt;
    for (const auto& folder : moduleFolders())
        for (const std::string& name : {modulePath + package::kModuleExtension, modulePath})
            if (isFile(folder + name)) return native::FILE_LoadString(folder + name);
    return std::nullopt;
}

// Unlike modules, data files are also looked for in the package root itself. The writable folder
// comes last, and not at all for packageOnly or an exported build.
std::optional<std::string> Player::readDataFile(const std::string& name, bool packageOnly) const {
    std::vector<std::string> folders{root_ + package::kSourceFolder + "/", root_ + package::kResourceFolder + "/", root_};
    if (!packageOnly && !globals.IS_RELEASE) folders.push_back(writable_);
    for (const auto& folder : folders)
        if (isFile(folder + name)) return native::FILE_LoadString(folder + name);
    return std::nullopt;
}

void Player::exportCheck() {
    TraceStages::Scope stage(stages_, "export check");
    // The marker belongs to the package: the writable folder cannot make a build exported.
    auto text = readDataFile(package::kExportMarker, true);
    // Without a marker the globals keep their defaults, and the run counts as a development build.
    if (!text) return;
    auto marker = parseExportMarker(*text);
    // A marker that is there but unreadable is a damaged package, not a development build.
    if (auto* err = std::get_if<std::string>(&marker)) throw StartupError(*err);
    globals.PROJ_TITLE = std::get<ExportMarker>(marker).title;
    // From here on moduleFolders and readDataFile leave the writable folder out.
    globals.IS_RELEASE = true;
    // Only the full-screen flag is wanted here, so a record that is missing or does not parse does
    // not end the start; loadProjectRecord is the step that insists on it.
    if (auto record = readDataFile(package::kProjectRecord, true)) {
        auto info = parseProjectInfo(*record);
        if (auto* p = std::get_if<ProjectInfo>(&info)) globals._FULLSCREEN = p->fullscreen;
        else base::logLine(std::get<std::string>(info));
    }
    // The settings file's choice, saved by a run before, applies from this start on.
    if (auto fullscreen = fullscreenSetting(writable_ + package::kSettingsFile)) globals._FULLSCREEN = *fullscreen;
}

}  // namespace boot
