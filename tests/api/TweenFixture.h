#pragma once
// A running scene with top-level nodes, and where a top-level node shows on screen.
#include <array>
#include <ostream>
#include <string>

#include "ApiFixture.h"

namespace apitest {

struct Shown {
    double x, y, scaleX, scaleY, rotation, opacity;
};

// The engine's state of a top-level node in design pixels from the window's top-left corner.
inline Shown shown(const kova::Node& n) {
    const auto& e = *n.node;
    return {e.position().x, kH - e.position().y, e.scaleX(), e.scaleY(), e.rotation(), double(e.opacity())};
}

class TweenTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        kova::Scene::create(api());
    }
    std::shared_ptr<kova::Node> top(const std::string& id, double x = 0, double y = 0) {
        auto n = kova::Node::create(api(), id);
        api().AttachDisplay(n);
        n->setPosition(x, y);
        return n;
    }
};

// The fields an action writes into a node when it runs.
struct Stored {
    double x, y, scaleX, scaleY, rotate, opacity;
    std::array<double, 3> color;
    bool operator==(const Stored&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Stored& s) {
    return os << "(" << s.x << ", " << s.y << ") scale " << s.scaleX << "," << s.scaleY << " rotate " << s.rotate
              << " opacity " << s.opacity << " colour " << s.color[0] << "," << s.color[1] << "," << s.color[2];
}

inline Stored stored(const kova::Node& n) {
    auto [x, y] = n.position();
    return {x, y, n.scaleX, n.scaleY, n.rotate, n.opacity, n.color};
}

}  // namespace apitest
