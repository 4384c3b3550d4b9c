#pragma once
// The display and media API table `kova`: the registries that own every display node and timer by
// id, the current scene, the archive list and password, the label pool, the reading-flow flags and
// the machine. One Api per program; tests make their own. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/IdGenerator.h"
#include "api/IdMap.h"
#include "api/UniformRandom.h"
#include "api/media/FileExistence.h"
#include "api/nodes/LabelPool.h"
#include "api/nodes/NodeRecord.h"
#include "vm/module/Manifest.h"

namespace engine {
class AudioEngine;
class Director;
class FileUtils;
class InputDispatcher;
class Scheduler;
class Sprite;
}  // namespace engine

namespace vm {
class Machine;
}

namespace native {
class ZipArchives;
}

namespace kova {

class AnimMgr;
class HandlerKinds;
class HoverImages;
class Node;
class Scene;
class Shader;
class Timer;
class GlobalTimer;
class TouchManager;

// What the API is built on. The wall clock gives seconds since the epoch (the system clock when empty).
struct Platform {
    engine::Director& director;
    engine::Scheduler& scheduler;
    engine::FileUtils& files;
    std::function<double()> wallClock;
    engine::InputDispatcher* input = nullptr;  // where input arrives; the director's when null
    engine::AudioEngine* audio = nullptr;      // the sound of videos; null plays them silent
};

// Filled by the parts that come later (backlog, text window, touch manager); each may stay empty.
struct ApiHooks {
    std::function<void()> hideBacklog;           // set by the backlog
    std::function<void()> resetDialog;           // set by the text window: its Reset
    std::function<void()> clearShowingCache;     // set by the text window: forget what it showed
    std::function<void(Scene&)> touchSetScene;   // set by the touch manager: forget nodes, listen on the scene
    std::function<void(Node&)> touchRegistNode;  // set by the touch manager: registNode
    std::function<void()> clearSound;            // set by the sound registry: ClearSound
    std::function<void()> clearShader;           // set by the shader registry: ClearShader
    std::function<bool(double dy)> backlogScroll;  // set by the backlog: runScrollEvent, true when taken
    std::function<bool()> backlogShowing;          // set by the backlog: isShowing
    // Whether a registry of a later part (sounds, shaders) holds the id, by registry name, so that
    // each registry adds its own test and removes only its own; GetUUID asks each.
    std::map<std::string, std::function<bool(std::string_view id)>> idTakenIn;
};

class Api {
public:
    explicit Api(Platform platform);
    ~Api();
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    // Design size (the project record's) and the engine's content scale factor.
    int WIN_WIDTH = 1280;
    int WIN_HEIGHT = 720;
    double contentScaleFactor() const;

    vm::FileManifest FILES;
    vm::ImageManifest IMAGES;
    std::vector<std::string> FindZip;  // archive list, searched first to last
    std::string password;              // archive password; never printed
    LabelPool ManagedNodePool;
    vm::Machine* XVM = nullptr;
    bool SkipAllowStatus = false;
    std::optional<double> AutoreadSpeed;
    ApiHooks hooks;
    // The node classes by type name, for re-creating nodes from records (genNode).
    NodeClassTable nodeClasses;
    // Uniform random numbers in [0, 1) (the tremble's jitter); a fixed seed makes runs repeat.
    UniformSource uniform = systemUniform();

    struct Registries {
        IdMap<Node> Display;
        IdMap<Timer> Timers;
        IdMap<Shader> Shaders;
        std::shared_ptr<Scene> LatestScene;
    } _regist_;

    // Display registry.
    void AttachDisplay(const std::shared_ptr<Node>& node, const std::string& parentId = "");
    void DetachDisplay(const std::shared_ptr<Node>& node, bool recursive = true, bool leaving = false);
    std::shared_ptr<Node> FindNode(std::string_view id) const;
    void Clear();
    void ClearScene();
    void ClearDisplay();
    void ClearNonPreserveDisplay();
    std::string GetUUID();
    void SetScene(std::shared_ptr<Scene> scene);
    const std::shared_ptr<Scene>& scene() const { return _regist_.LatestScene; }
    void clearNodePool() { ManagedNodePool.clear(); }

    // Timer registry.
    void RegistTimer(const std::shared_ptr<Timer>& timer);
    void UnregistTimer(const Timer& timer);
    std::shared_ptr<Timer> FindTimer(std::string_view id) const;
    void StopTimer(std::string_view id);
    void ClearTimer();
    GlobalTimer& globalTimer() { return *globalTimer_; }
    // Shader registry (ShaderRegistry.cpp). A shader given by its object stands for its id; Unregist
    // with the object removes the entry only while it holds that shader.
    void RegistShader(const std::shared_ptr<Shader>& shader);
    void UnregistShader(const Shader& shader);
    void UnregistShader(std::string_view id);
    std::shared_ptr<Shader> FindShader(std::string_view id) const;
    std::shared_ptr<Shader> FindShader(const Shader& shader) const;
    // Finalises every registered shader; the registry is then empty.
    void ClearShader();

    // The keyframe animation manager (`AnimMgr` of the player).
    AnimMgr& animMgr() { return *animMgr_; }
    // The touch manager (`TouchManager` of the player), wired to touchSetScene and touchRegistNode.
    TouchManager& touchManager() { return *touchManager_; }
    // The sprites with hover images that a mouse move visits.
    HoverImages& hoverImages() { return *hoverImages_; }
    // The storable callback kinds: the API's own, and those that the command library adds.
    HandlerKinds& handlerKinds() { return *handlerKinds_; }

    // Archives: the first archive of the list that holds the entry.
    std::shared_ptr<engine::Sprite> getSpriteFromZips(const std::string& logicalPath);
    // The bytes of that picture, read on any thread.
    std::function<std::optional<std::vector<uint8_t>>()> pictureReaderFromZips(const std::string& logicalPath);
    std::optional<std::string> copyFileFromZips(const std::string& packagedPath);
    // The archive operations behind the list, made on first use (Archives.cpp).
    native::ZipArchives& zipArchives();

    // Drops every texture of the engine's cache that nothing else holds.
    void removeUnusedTextures();

    // The creation counter of nodes: the next node's drawOrder.
    int takeDrawOrder() { return creationCounter_++; }
    // Whether a file exists, asked of the file system once per path for the whole run.
    FileExistence& exists() { return exists_; }

    engine::Director& director() { return platform_.director; }
    engine::Scheduler& scheduler() { return platform_.scheduler; }
    engine::FileUtils& files() { return platform_.files; }
    engine::InputDispatcher& input();
    engine::AudioEngine* audio() { return platform_.audio; }
    double wallClock() const;

    IdGenerator& idGenerator() { return ids_; }

    // Nodes in the engine's tree are kept alive here until they leave it (their exit handling) or
    // let go of their engine object, so that a node dropped from the registry still runs its exit.
    void holdInTree(const std::shared_ptr<Node>& node);
    void releaseFromTree(const Node& node);

private:
    bool idTaken(std::string_view id) const;

    Platform platform_;
    FileExistence exists_;
    IdGenerator ids_;
    std::unique_ptr<GlobalTimer> globalTimer_;
    std::unordered_map<const Node*, std::shared_ptr<Node>> inTree_;
    std::shared_ptr<native::ZipArchives> zipArchives_;  // shared: Api.cpp need not see the type
    std::unique_ptr<AnimMgr> animMgr_;  // it goes before the registries its timers are in
    std::unique_ptr<HoverImages> hoverImages_;
    std::unique_ptr<HandlerKinds> handlerKinds_;
    std::unique_ptr<TouchManager> touchManager_;  // first to go: it stops listening
    int creationCounter_ = 0;
};

}  // namespace kova
