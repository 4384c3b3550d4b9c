/*
 * Keeps the display nodes, timers and current scene of a running game, with their ids in step with
 * the id generator. A node comes in through AttachDisplay, which registers its id and then puts it
 * under its parent or the scene, and goes out through DetachDisplay; RegistTimer and UnregistTimer
 * do the same for timers. A node may be held twice, by id in the registry and by address in
 * inTree_, so dropping the registry entry alone does not destroy a node that the engine's tree
 * still shows.
 */
#include "api/Api.h"

#include <chrono>

#include "api/animation/AnimMgr.h"
#include "api/HandlerKinds.h"
#include "api/input/HoverImages.h"
#include "api/nodes/Node.h"
#include "api/nodes/Sprite.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "api/input/TouchManager.h"
#include "base/Log.h"
#include "engine/Director.h"
#include "engine/platform/FileUtils.h"

namespace kova {

Api::Api(Platform platform)
    : platform_(std::move(platform)),
      exists_([files = &platform_.files](const std::string& path) { return files->fullPathForFilename(path); }) {
    registerNodeClasses(nodeClasses);
    globalTimer_ = std::make_unique<GlobalTimer>(*this);
    animMgr_ = std::make_unique<AnimMgr>(*this);
    // A node that is not a Sprite keeps its look: the cast fails and the path is ignored.
    animMgr_->setImage = [](Node& node, const std::string& path) {
        if (auto* sprite = dynamic_cast<Sprite*>(&node)) sprite->setSprite(path);
    };
    hoverImages_ = std::make_unique<HoverImages>(*this);
    handlerKinds_ = std::make_unique<HandlerKinds>(*this);
    registerApiHandlerKinds(*this, *handlerKinds_);
    touchManager_ = std::make_unique<TouchManager>(*this);
    hooks.touchSetScene = [this](Scene& scene) { touchManager_->SetScene(scene); };
    hooks.touchRegistNode = [this](Node& node) { touchManager_->registNode(node.shared_from_this()); };
    hooks.clearShader = [this] { ClearShader(); };
    // idTaken looks only at nodes and timers by itself; without this entry GetUUID could hand out
    // an id that a shader already has.
    hooks.idTakenIn["Shaders"] = [this](std::string_view id) { return _regist_.Shaders.contains(id); };
}

Api::~Api() {
    // Nodes still in the tree let go of their engine objects without running script code.
    inTree_.clear();
}

engine::InputDispatcher& Api::input() { return platform_.input ? *platform_.input : platform_.director.input(); }

double Api::contentScaleFactor() const { return platform_.director.contentScaleFactor(); }

double Api::wallClock() const {
    if (platform_.wallClock) return platform_.wallClock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Api::removeUnusedTextures() { platform_.director.textures().removeUnused(); }

void Api::holdInTree(const std::shared_ptr<Node>& node) { inTree_[node.get()] = node; }

// The caller's reference may dangle after the return, since the hold dropped at the end can be the
// last one.
void Api::releaseFromTree(const Node& node) {
    auto it = inTree_.find(&node);
    if (it == inTree_.end()) return;
    std::shared_ptr<Node> last = std::move(it->second);  // may be the last hold: erase first
    inTree_.erase(it);
}

// An earlier node of the same id is detached with its subtree before the new one takes the entry.
// A node without an id is placed but not registered, so FindNode cannot reach it.
void Api::AttachDisplay(const std::shared_ptr<Node>& node, const std::string& parentId) {
    if (!node) return;
    if (!node->id.empty()) {
        if (auto old = _regist_.Display.find(node->id); old && old != node) DetachDisplay(old, true);
        _regist_.Display.set(node->id, node);
        ids_.registered(node->id);
        hoverImages_->attached(node);
    }
    // An unknown parent falls back to the scene. So does a node named as its own parent: it is
    // registered by now, so the lookup would return the node itself.
    if (!parentId.empty() && parentId != node->id) {
        if (auto p = _regist_.Display.find(parentId)) {
            p->addChild(node);
            return;
        }
    }
    if (!_regist_.LatestScene) {
        base::logLine("AttachDisplay: no scene to put " + node->id + " on");
        return;
    }
    _regist_.LatestScene->addChild(node);
}

// The flag is set before any other step, so a call that comes back for the same node during the
// teardown does nothing. `leaving` skips removeSelf for this node only; its children are detached
// with the default, false.
void Api::DetachDisplay(const std::shared_ptr<Node>& node, bool recursive, bool leaving) {
    if (!node || node->detached) return;
    node->detached = true;
    if (recursive) {
        for (const auto& child : node->children()) DetachDisplay(child, recursive);
        // The entry goes only while it holds this very node, so an id that a newer node has taken
        // over is not released.
        if (_regist_.Display.erase(node->id, node.get())) ids_.released(node->id);
    }
    if (!leaving) node->removeSelf();
}

std::shared_ptr<Node> Api::FindNode(std::string_view id) const { return _regist_.Display.find(id); }

void Api::Clear() {
    if (hooks.clearSound) hooks.clearSound();
    ClearTimer();
    ClearDisplay();
    ClearScene();
    if (hooks.clearShader) hooks.clearShader();
}

void Api::ClearScene() {
    if (!_regist_.LatestScene) return;
    _regist_.LatestScene->clear();
    _regist_.LatestScene.reset();
}

// The next node created gets drawOrder 0 again. Entries are dropped without DetachDisplay, so this
// sets no node's detached flag.
void Api::ClearDisplay() {
    creationCounter_ = 0;
    if (hooks.hideBacklog) hooks.hideBacklog();
    if (hooks.resetDialog) hooks.resetDialog();
    if (hooks.clearShowingCache) hooks.clearShowingCache();
    _regist_.Display.clear();
    ids_.registryCleared();
}

void Api::ClearNonPreserveDisplay() {
    creationCounter_ = 0;
    if (hooks.hideBacklog) hooks.hideBacklog();
    if (hooks.resetDialog) hooks.resetDialog();
    // isPreserve is tested on the node itself, not on what hangs below it: a preserved child of a
    // removed node goes with its parent.
    for (const auto& node : _regist_.Display.values())
        if (!node->isPreserve) DetachDisplay(node, true);
}

bool Api::idTaken(std::string_view id) const {
    if (_regist_.Display.contains(id) || _regist_.Timers.contains(id)) return true;
    for (const auto& [registry, taken] : hooks.idTakenIn)
        if (taken && taken(id)) return true;
    return false;
}

std::string Api::GetUUID() {
    return ids_.next(wallClock(), [this](std::string_view id) { return idTaken(id); });
}

// A null scene only empties the slot; the touch manager is not told.
void Api::SetScene(std::shared_ptr<Scene> scene) {
    _regist_.LatestScene = std::move(scene);
    if (_regist_.LatestScene && hooks.touchSetScene) hooks.touchSetScene(*_regist_.LatestScene);
}

void Api::RegistTimer(const std::shared_ptr<Timer>& timer) {
    if (!timer || !timer->id) return;
    if (!timer->time) {
        base::logLine("timer " + *timer->id + ": the interval is not a number; the timer is not registered");
        return;
    }
    // The old timer is stopped before its entry is overwritten. Registering the same timer again
    // does not stop it.
    if (auto old = _regist_.Timers.find(*timer->id); old && old != timer) old->stop();
    _regist_.Timers.set(*timer->id, timer);
    ids_.registered(*timer->id);
}

void Api::UnregistTimer(const Timer& timer) {
    if (timer.id && _regist_.Timers.erase(*timer.id, &timer)) ids_.released(*timer.id);
}

std::shared_ptr<Timer> Api::FindTimer(std::string_view id) const { return _regist_.Timers.find(id); }

void Api::StopTimer(std::string_view id) {
    if (auto t = _regist_.Timers.find(id)) t->stop();
}

void Api::ClearTimer() {
    for (const auto& t : _regist_.Timers.values()) t->stop();
}

}  // namespace kova
