#pragma once
// A script machine beside the display API, and the named animations started on nodes the way the
// command "애니메이션" starts them: the call's arguments set as its argument variables while the
// animation starts, then the node's onAnim set.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/animation/BuiltInAnimation.h"
#include "api/nodes/Node.h"
#include "vm/Machine.h"

namespace apitest {

using AnimArgs = std::vector<std::pair<std::string, vm::Value>>;

template <class Base>
class NamedAnimationFixture : public Base {
protected:
    // Throws what the animation throws; the argument variables are gone afterwards either way.
    void start(std::string_view name, kova::Node& node, const AnimArgs& args = {}) {
        const kova::NamedAnimation* animation = kova::findAnimation(name);
        ASSERT_NE(animation, nullptr) << name;
        struct Arguments {
            vm::Machine& vm;
            const AnimArgs& args;
            ~Arguments() {
                for (const auto& [key, value] : args) vm.vars().eraseRaw("애니메이션." + key);
            }
        } set{vm_, args};
        for (const auto& [key, value] : args) vm_.vars().set("애니메이션." + key, value);
        animation->start(vm_, node);
        node.onAnim = true;
    }

    vm::Machine vm_;
};

}  // namespace apitest
