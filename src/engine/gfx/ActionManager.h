#pragma once
// Steps the actions of every node in a tree, once per frame.
#include <memory>
#include <vector>

namespace engine {

class Node;

class ActionManager {
public:
    void update(Node& root, float dt);

private:
    void collect(Node& node);
    std::vector<std::shared_ptr<Node>> pending_;  // reused from frame to frame
};

}  // namespace engine
