// The story's petal macro run by the real machine, on the real story module, with the picture
// commands standing in as a small record of nodes that answers as the display does (a node's place
// is where it is headed, its angle the one it shows): every petal goes once its own fall is over,
// falls that end out of order included, and a purge mid-shower leaves nothing behind.
#include <map>

#include "StoryModule.h"
#include "vm/VmFixture.h"

namespace {

struct Petal {
    double start = 0, fall = 0;  // the turn's start and length; 0: not turning
    double angle = 0;            // the end angle
};

struct PetalShower : VmFixture {
    double now = 0;
    std::map<std::string, Petal> nodes;
    std::vector<double> falls;  // the fall times the draws give, in turn
    size_t nextFall = 0;
    int made = 0;

    static constexpr const char* kCommands = R"(#hbc 1
macro 이미지
  handler T_IMAGE
end
macro 애니메이션
  handler T_ANIM
end
macro 노드정보
  handler T_INFO
end
macro 삭제
  handler T_DELETE
end
macro 랜덤
  handler T_RANDOM
end
macro 변수
  handler T_VARIABLE
end
)";

    PetalShower() {
        vm.handlers.set("T_IMAGE", [this](vm::Machine& m) {
            nodes[m.ARGU("이미지", "아이디", vm::Value("")).toText()] = {};
            ++made;
        });
        vm.handlers.set("T_ANIM", [this](vm::Machine& m) {
            if (m.ARGU("애니메이션", "타입", vm::Value("")).toText() != "회전") return;
            auto it = nodes.find(m.ARGU("애니메이션", "아이디", vm::Value("")).toText());
            if (it == nodes.end()) return;
            it->second = {now, m.ARGU("애니메이션", "시간", 0.0).toNumber().value_or(0),
                          m.ARGU("애니메이션", "각도", 0.0).toNumber().value_or(0)};
        });
        // As the display reads a node: its x where it is headed (never 0 for a petal), its angle as
        // shown, turning from 0 to the end angle; a missing node sets no result.
        vm.handlers.set("T_INFO", [this](vm::Machine& m) {
            auto it = nodes.find(m.ARGU("노드정보", "아이디", vm::Value("")).toText());
            if (it == nodes.end()) return;
            const Petal& p = it->second;
            if (m.ARGU("노드정보", "타입", vm::Value("")).toText() == "X좌표") return m.returnValue(640.0);
            const double f = p.fall > 0 && now - p.start < p.fall - 1e-6 ? (now - p.start) / p.fall : p.fall > 0 ? 1 : 0;
            m.returnValue(f == 1 ? p.angle : p.angle * f);
        });
        vm.handlers.set("T_DELETE", [this](vm::Machine& m) { nodes.erase(m.ARGU("삭제", "아이디", vm::Value("")).toText()); });
        vm.handlers.set("T_RANDOM", [this](vm::Machine& m) {
            const double low = m.ARGU("랜덤", "시작", 0.0).toNumber().value_or(0);
            if (low == 4.5) return m.returnValue(falls[nextFall++ % falls.size()]);
            m.returnValue(low == 1 && m.ARGU("랜덤", "끝", 0.0).toNumber() == 359 ? 1 + (made * 37) % 359 : low);
        });
        vm.handlers.set("T_VARIABLE", [](vm::Machine& m) {
            const std::string id = m.ARGU("변수", "아이디", vm::Value("")).toText();
            if (vm::Value v = m.ARGU("변수", "값", vm::Value()); !v.isNil()) m.vars().set(id, v);
            m.returnValue(m.vars().get(id).isNil() ? vm::Value(0) : m.vars().get(id));
        });
        files["petalcommands.hbx"] = kCommands;
        vm.OpenHBX("petalcommands.hbx");
        files["시나리오.hbx"] = gametest::readFile(gametest::sourcePath(gametest::kStoryFile));
        vm.OpenHBX("시나리오.hbx");
    }

    // Frames of 1/60 s for the given time, with a petal every 0.5 s while the shower lasts.
    void play(double seconds, double showerUntil) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (now < showerUntil && frame % 30 == 0) vm.call("꽃잎");
            now += 1.0 / 60;
            vm.update(1.0 / 60);
            for (const auto& [id, p] : nodes)
                ASSERT_LT(now - p.start - p.fall, 1.0 / 30) << id << " stays after its fall, at " << now;
        }
    }
};

TEST_F(PetalShower, EveryPetalGoesWhenItsOwnFallEnds) {
    falls = {9, 4, 7, 5, 8, 6, 4, 9};
    play(20, 9.9);
    EXPECT_EQ(made, 20);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(vm.vars().get("꽃_변수"), vm::Value(20));
    EXPECT_EQ(liveThreads(), 0);
}

TEST_F(PetalShower, APurgeMidShowerLeavesTheSweepNothingToTrip) {
    falls = {6, 4, 9};
    play(3, 2.9);
    ASSERT_FALSE(nodes.empty());
    nodes.clear();  // the screen purge
    play(15, 7.9);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(made, 6 + 10);
    // Numbering goes on across the purge, and the sweep's low mark has passed every petal.
    EXPECT_EQ(vm.vars().get("꽃_변수"), vm::Value(16));
    EXPECT_EQ(vm.vars().get("꽃_치움"), vm::Value(17));
}

}  // namespace
