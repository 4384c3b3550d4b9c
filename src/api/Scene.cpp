/*
 * Builds an engine screen with one layer, makes it the running one and passes node changes on to
 * that layer. create() constructs the object and then calls init(). init() installs the exit
 * handler and the input before runScene, and names the scene current last.
 */
#include "api/Scene.h"

#include "api/Api.h"
#include "api/nodes/Node.h"
#include "engine/Director.h"
#include "engine/gfx/Mat4.h"

namespace kova {

std::shared_ptr<Scene> Scene::create(Api& api) {
    auto s = std::make_shared<Scene>(api);
    s->init();
    return s;
}

Scene::Scene(Api& api) : api_(api) {}

Scene::~Scene() {
    // Once this object is gone, a later exit of its screen no longer clears the display registry.
    if (scene) scene->removeEventHandlers("kova.scene");
}

void Scene::init() {
    scene = engine::Node::create();
    layer = engine::Node::create();
    const engine::Size design{static_cast<float>(api_.WIN_WIDTH), static_cast<float>(api_.WIN_HEIGHT)};
    scene->setContentSize(design);
    layer->setContentSize(design);
    layer->setAnchorPoint({0, 0});
    scene->addChild(layer);
    // When the engine takes this screen away, the registry it filled is emptied. The old screen
    // leaves inside runScene, before any node of this one is attached.
    Api& api = api_;
    scene->addEventHandler("kova.scene", [&api](engine::Node& self, engine::NodeEvent e) {
        if (e != engine::NodeEvent::Exit) return;
        // Unhooked first, so one screen empties the registry at most once.
        self.removeEventHandlers("kova.scene");
        api.ClearDisplay();
    });
    input_ = std::make_unique<SceneInput>(*this, api_.input());
    api_.director().runScene(scene);
    // shared_from_this throws while no shared_ptr owns the object, so init cannot run from the
    // constructor.
    api_.SetScene(shared_from_this());
}

void Scene::addChild(const std::shared_ptr<Node>& node) {
    if (!node || !node->node) return;
    // The parent link is weak, so a child does not keep its scene alive.
    node->parent = ParentRef{{}, weak_from_this()};
    layer->addChild(node->node);
    api_.holdInTree(node);
}

void Scene::removeChild(const std::shared_ptr<Node>& node) {
    if (!node || !node->node) return;
    layer->removeChild(node->node.get(), true);
    node->removeSelf(true);
}

void Scene::clear() { layer->removeAllChildren(true); }

void Scene::visit() { layer->visit(api_.director().renderer(), engine::Mat4::identity()); }

std::pair<double, double> Scene::contentSize() const { return {api_.WIN_WIDTH, api_.WIN_HEIGHT}; }

}  // namespace kova
