// The packed title played headless: the first-run defaults, the settings of a later start, and the
// title's thread parked at its last step once the screen is built.
#include "GamePackage.h"

namespace {

using namespace screentest;

class TitleHeadless : public GamePackage {
protected:
    json variable(const PlayRun& r, const std::string& name) const {
        if (!r.dump.is_object() || !r.dump["variables"].contains(name)) return nullptr;
        return r.dump["variables"][name];
    }
    json stored() const { return json::parse(readFile(fs::path(writable()) / "UserDefault.data"), nullptr, false); }
};

TEST_F(TitleHeadless, AFirstStartStoresTheDefaults) {
    pack();
    PlayRun r = play(2);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::pair<std::string, double>> want = {
        {"$text", 0.02}, {"$bgm", 1}, {"$se", 1}, {"$automode", 50}, {"$firststart", 1}, {"$main", 1}};
    json file = stored();
    for (const auto& [name, value] : want) {
        EXPECT_EQ(variable(r, name), value) << name << "\n" << r.out;
        EXPECT_EQ(file[name], value) << name << " in UserDefault.data";
    }
}

TEST_F(TitleHeadless, ALaterStartKeepsThePlayersSettings) {
    pack();
    writeWritable("UserDefault.data", R"({"$firststart": 1, "$bgm": 0, "$text": 0, "$se": 0.5})");
    PlayRun r = play(2);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(variable(r, "$bgm"), 0);
    EXPECT_EQ(variable(r, "$text"), 0);
    EXPECT_EQ(variable(r, "$se"), 0.5);
    EXPECT_EQ(variable(r, "$automode"), nullptr);
    EXPECT_EQ(variable(r, "$main"), 1);
}

TEST_F(TitleHeadless, TheTitleThreadParksAtItsLastStep) {
    pack();
    PlayRun r = play(17);
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(r.dump.is_object()) << r.out;
    // Waits and the pause need the engine's command library; the trial one has neither.
    if (r.out.find("the trial commands stand in") != std::string::npos) GTEST_SKIP() << "no command library in this build";
    const json* title = nullptr;
    for (const auto& t : r.dump["threads"])
        if (t["macro"] == "scene/hbx_uN7Azg__") title = &t;
    ASSERT_TRUE(title) << r.dump["threads"].dump();
    EXPECT_FALSE((*title)["running"].get<bool>());
    // Parked by the "멈춤" at 70: its frame stands at the next instruction, which it never reaches.
    EXPECT_EQ((*title)["frames"][0]["instruction"], 71) << title->dump();
}

}  // namespace
