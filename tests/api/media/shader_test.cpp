// Shaders: programs built from files, uniforms as the program sees them (read back from the screen),
// binding onto nodes and render-texture pictures, finalising, and the shader registry.
#include "PictureFixture.h"

#include "LogCapture.h"

#include "api/media/Shader.h"
#include "api/nodes/RenderTexture.h"
#include "api/nodes/Sprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace {

using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::near;
using kova::Shader;
using kova::Sprite;

// The vertex stage shared by the test programs: it places the quad and passes colour and texture
// coordinates on. A fragment source that has no use for the varyings may leave them undeclared, as
// the painter does.
constexpr const char* kVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Paints the quad red by the uniform's value times the scale.
std::string painter(const std::string& uniform, double scale) {
    // std::to_string gives six decimals, so a scale of 0.1 becomes "power * 0.100000". The decimal
    // point matters, because GLSL ES does not turn an integer literal into a float.
    return "precision mediump float;\nuniform float " + uniform + ";\nvoid main() { gl_FragColor = vec4(" + uniform +
           " * " + std::to_string(scale) + ", 0.0, 0.0, 1.0); }\n";
}

// The weights add up to 1, so white stays white, and alpha passes through. The function gray
// computes the same value on the CPU for the comparison.
constexpr const char* kGrayscale = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, c.a);
}
)";

// Ignores the node's own picture and colour, so the pixel on the screen tells which texture
// u_other holds.
constexpr const char* kOtherTexture = R"(
precision mediump float;
uniform sampler2D u_other;
varying vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_other, v_texCoord); }
)";

engine::Color4B gray(engine::Color4B c) {
    // Adding 0.5 before the cast rounds to the nearest step: 255, 0, 0 gives 76.245 + 0.5, cut to
    // 76.
    auto g = static_cast<uint8_t>(0.299 * c.r + 0.587 * c.g + 0.114 * c.b + 0.5);
    return {g, g, g, 255};
}

// The helper shader writes the sources and builds the program, square puts a plain coloured sprite
// on the display, and pixel reads the screen. A uniform's value is thus judged by the colour it
// paints, while the shader's own record of it is read from its uniform member.
class ShaderTest : public apitest::PictureTest {
protected:
    // A shader from the standard vertex source and this fragment source, both written under filter/.
    std::shared_ptr<Shader> shader(const std::string& id, const std::string& fragment) {
        // Does nothing when the folder is already there, so a test may build several shaders.
        std::filesystem::create_directories(root_.path("filter"));
        root_.write("filter/plain.vsh", kVertex);
        const std::string name = "filter/" + id + ".fsh";
        root_.write(name, fragment);
        return Shader::create(api(), id, "filter/plain.vsh", name);
    }
    std::shared_ptr<Sprite> square(const std::string& id, engine::Color4B c, double x, double y, int side = 100) {
        // The name is made from red and green alone. Colours that differ just in blue, or squares
        // of another size, would share one file name within a test.
        const std::string name = "sq_" + std::to_string(c.r) + "_" + std::to_string(c.g) + ".png";
        png(root_, name, c, side, side);
        auto s = Sprite::create(api(), id, name, std::nullopt, true);
        EXPECT_NE(s, nullptr);
        s->setPosition(x, y);
        api().AttachDisplay(s);
        return s;
    }
    // Takes a new snapshot on each call, so a uniform set just before is seen.
    engine::Color4B pixel(int x, int y) { return at(snapshot(), x, y); }
};

// Red of the painter at a uniform value v times the scale.
uint8_t red(double v) { return static_cast<uint8_t>(v * 255 + 0.5); }

struct UniformCase {
    const char* name;
    std::string uniform;
    double scale;
    vm::Value value;
    bool beforeBind;
    // What the screen should show, the uniform times the scale, not the raw uniform: the text "7"
    // at a scale of 0.1 is expected as 0.7.
    double sent;
};

TEST_F(ShaderTest, FloatUniformsAreKeptAsPassedAndReachTheProgramAsNumbers) {
    const UniformCase cases[] = {
        {"threshold before bind", "threshold", 1.0, vm::Value(0.5), true, 0.5},
        {"threshold after bind", "threshold", 1.0, vm::Value(0.25), false, 0.25},
        {"numeric text", "power", 0.1, vm::Value("7"), false, 0.7},
        {"numeric text before bind", "power", 0.1, vm::Value(" 3 "), true, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = square("pic", kBlue, 300, 300);
        auto s = shader("f", painter(c.uniform, c.scale));
        // With no node bound yet, the value has to be held and still reach the program once bind
        // runs.
        if (c.beforeBind) s->setUniformFloat(c.uniform, c.value);
        s->bind(sprite);
        if (!c.beforeBind) s->setUniformFloat(c.uniform, c.value);

        ASSERT_NE(s->uniform.find(c.uniform), nullptr);
        // The record holds the script value unchanged: " 3 " stays text with its blanks, though
        // the program receives 3.
        EXPECT_EQ(*s->uniform.find(c.uniform), c.value) << "kept as passed";
        EXPECT_EQ(s->bindNode, sprite);
        EXPECT_EQ(sprite->shaderID, "f");
        EXPECT_TRUE(near(pixel(300, 300), {red(c.sent), 0, 0, 255}, 2));
        // The square is 100 wide and centred on x 300, so x 200 lies well outside it.
        EXPECT_TRUE(near(pixel(200, 300), apitest::kBlack)) << "only the node is drawn by the program";
    }
}

TEST_F(ShaderTest, TextThatIsNoNumberIsKeptAndPrintedButNotSent) {
    auto sprite = square("pic", kBlue, 300, 300);
    auto s = shader("f", painter("threshold", 1.0));
    s->bind(sprite);
    // Gives the program a known value first. The text that follows replaces the record but not
    // this value, so the pixel stays at 128 red.
    s->setUniformFloat("threshold", 0.5);
    testing_support::LogCapture log;
    s->setUniformFloat("threshold", vm::Value("half"));
    EXPECT_EQ(*s->uniform.find("threshold"), vm::Value("half"));
    EXPECT_TRUE(log.contains("threshold is not a number"));
    EXPECT_TRUE(near(pixel(300, 300), {red(0.5), 0, 0, 255}, 2));
}

TEST_F(ShaderTest, TextureUniformSamplesTheSpritesPictureAndIsNotKept) {
    auto shown = square("pic", kRed, 300, 300);
    auto other = square("other", kBlue, 600, 300);
    auto s = shader("f", kOtherTexture);
    s->bind(shown);
    s->setUniformTexture("u_other", *other);
    EXPECT_TRUE(near(pixel(300, 300), kBlue));
    // Unlike a float, a texture uniform leaves no entry in the shader's record.
    EXPECT_EQ(s->uniform.size(), 0u);

    // Once the node has left, a new texture is dropped: another picture drawn with the program
    // still samples the first.
    api().DetachDisplay(shown);
    s->setUniformTexture("u_other", *square("green", kGreen, 600, 500));
    auto probe = square("probe", kRed, 300, 300);
    // Sets the program state directly on the engine node, without bind, so the uniforms are seen
    // as they were left. The colour tells the outcomes apart: blue for the first texture, green if
    // the new one was sent, red if the program did not apply.
    probe->node->setProgramState(s->glprogramstate);
    EXPECT_TRUE(near(pixel(300, 300), kBlue));
}

TEST_F(ShaderTest, ShaderOnARenderTextureFiltersItsPictureNotTheListedNodes) {
    auto listed = square("listed", kRed, 300, 300);
    auto unlisted = square("unlisted", kGreen, 600, 300);
    // As large as the design, so a point has the same coordinates in the picture and on the
    // screen.
    auto t = kova::RenderTexture::create(api(), "filter", apitest::kW, apitest::kH, {"listed"});
    api().AttachDisplay(t);
    auto s = shader("gray", kGrayscale);
    s->bind(t);
    // One frame has to be drawn before the picture holds the listed node.
    frames(1);

    EXPECT_EQ(t->shaderID, "gray");
    // The program belongs on the sprite that shows the picture. On the listed node it would filter
    // what goes into the picture, and the raw red expected below would be lost.
    EXPECT_EQ(t->texture()->sprite().programState(), s->glprogramstate);
    EXPECT_EQ(t->node->programState(), nullptr);
    EXPECT_EQ(listed->node->programState(), nullptr);
    // The picture holds the listed node as it is; the screen shows the picture filtered.
    auto picture = t->texture()->target()->readPixels();
    EXPECT_TRUE(near(at(picture, 300, 300), kRed));
    EXPECT_TRUE(near(pixel(300, 300), gray(kRed)));
    EXPECT_TRUE(near(pixel(600, 300), kGreen)) << "nodes outside the list are not filtered";
}

TEST_F(ShaderTest, BindingElsewhereLeavesTheProgramOnTheFirstNode) {
    auto first = square("first", kBlue, 300, 300);
    auto second = square("second", kGreen, 600, 300);
    auto s = shader("f", painter("threshold", 1.0));
    s->bind(first);
    // The second bind moves bindNode but does not take the program off the first node. Both share
    // one program state, so the single uniform set below turns the blue and the green square red
    // alike.
    s->bind(second);
    s->setUniformFloat("threshold", 1.0);
    EXPECT_EQ(s->bindNode, second);
    EXPECT_TRUE(near(pixel(300, 300), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(600, 300), {255, 0, 0, 255}));
}

TEST_F(ShaderTest, AfterTheBoundNodeLeavesValuesAreRecordedAndNothingIsSent) {
    auto sprite = square("pic", kBlue, 300, 300);
    auto s = shader("f", painter("threshold", 1.0));
    s->bind(sprite);
    s->setUniformFloat("threshold", 0.2);
    api().DetachDisplay(sprite);
    // The rest depends on the detached node having been finalised.
    ASSERT_TRUE(sprite->isDestroyed);

    // Record and program part here: the record moves to 0.9 while the program keeps 0.2. The probe
    // therefore shows 51 red, where 0.9 would show 230.
    s->setUniformFloat("threshold", 0.9);
    EXPECT_EQ(*s->uniform.find("threshold"), vm::Value(0.9));

    // The program's own values, seen through another picture drawn with them.
    auto probe = square("probe", kBlue, 300, 300);
    probe->node->setProgramState(s->glprogramstate);
    EXPECT_TRUE(near(pixel(300, 300), {red(0.2), 0, 0, 255}, 2));
}

TEST_F(ShaderTest, FinalisedShaderIgnoresSettersAndKeepsItsProgramOnTheNode) {
    auto sprite = square("pic", kBlue, 300, 300);
    auto s = shader("f", painter("threshold", 1.0));
    s->bind(sprite);
    s->setUniformFloat("threshold", 0.2);
    s->fin();
    s->setUniformFloat("threshold", 0.9);
    // A name not set before is tried as well, so the setter must neither change an entry nor add
    // one. This differs from a shader whose node has left, which goes on recording.
    s->setUniformFloat("other", 0.9);

    EXPECT_TRUE(s->isDestroyed);
    EXPECT_EQ(api().FindShader("f"), nullptr);
    EXPECT_EQ(*s->uniform.find("threshold"), vm::Value(0.2));
    EXPECT_EQ(s->uniform.find("other"), nullptr);
    EXPECT_TRUE(near(pixel(300, 300), {red(0.2), 0, 0, 255}, 2));
}

TEST_F(ShaderTest, SecondShaderUnderTheSameIdFinalisesTheFirst) {
    auto sprite = square("pic", kBlue, 300, 300);
    auto first = shader("f", painter("threshold", 1.0));
    first->bind(sprite);
    first->setUniformFloat("threshold", 0.2);
    // Registering the same id is enough to finalise the first; no call to fin is needed.
    auto second = shader("f", painter("threshold", 1.0));

    EXPECT_TRUE(first->isDestroyed);
    EXPECT_FALSE(second->isDestroyed);
    EXPECT_EQ(api().FindShader("f"), second);
    first->setUniformFloat("threshold", 0.9);
    EXPECT_EQ(*first->uniform.find("threshold"), vm::Value(0.2));
    // The second shader is not bound, so the node is still painted by the finalised one, at its
    // last value.
    EXPECT_TRUE(near(pixel(300, 300), {red(0.2), 0, 0, 255}, 2));

    first->fin();  // its own entry is gone already; the second keeps the id
    // The lookup goes by the id the shader carries, so asking with the first one finds the second.
    EXPECT_EQ(api().FindShader(*first), second);
}

struct BrokenCase {
    const char* name;
    std::string vertexFile;  // as passed; "" writes the standard one
    std::string fragment;
    const char* printed;
};

TEST_F(ShaderTest, ProgramThatCannotBeBuiltIsPrintedAndTheNodeDrawsPlainly) {
    const BrokenCase cases[] = {
        {"does not compile", "", "void main() { gl_FragColor = nonsense; }", "does not compile"},
        {"missing file", "filter/absent.vsh", kGrayscale, "no file filter/absent.vsh"},
        {"climbing path", "../outside.vsh", kGrayscale, "../outside.vsh"},
        {"absolute path", "/etc/passwd", kGrayscale, "/etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = square("pic", kRed, 300, 300);
        testing_support::LogCapture log;
        std::shared_ptr<Shader> s;
        // With a vertex file given, the helper is bypassed and the path is passed as it stands,
        // beside a fragment source that does exist. The vertex path is then the one thing that can
        // fail.
        if (c.vertexFile.empty()) {
            s = shader("broken", c.fragment);
        } else {
            root_.write("filter/broken.fsh", c.fragment);
            s = Shader::create(api(), "broken", c.vertexFile, "filter/broken.fsh");
        }
        // A failed build still returns a shader and registers it; just its program is null.
        // Callers must not take a non-null shader as proof of a working program.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->program, nullptr);
        EXPECT_TRUE(log.contains(c.printed));
        EXPECT_EQ(api().FindShader("broken"), s);
        // Binding and setting a uniform without a program must leave the node drawing its own red
        // picture.
        s->bind(sprite);
        s->setUniformFloat("threshold", 0.5);
        EXPECT_TRUE(near(pixel(300, 300), kRed));
    }
}

TEST_F(ShaderTest, RegistryFindsRemovesAndClearsByShaderOrId) {
    auto a = shader("a", painter("threshold", 1.0));
    auto b = shader("b", painter("threshold", 1.0));
    EXPECT_EQ(api().FindShader("a"), a);
    EXPECT_EQ(api().FindShader(*b), b);

    api().UnregistShader("a");
    EXPECT_EQ(api().FindShader("a"), nullptr);
    EXPECT_FALSE(a->isDestroyed) << "unregistering is not finalising";
    // Put back so that removal by the shader itself can be tried after removal by id.
    api().RegistShader(a);
    api().UnregistShader(*a);
    EXPECT_EQ(api().FindShader("a"), nullptr);

    // Back in the registry, so that Clear finds both shaders to finalise.
    api().RegistShader(a);
    api().Clear();
    EXPECT_TRUE(a->isDestroyed);
    EXPECT_TRUE(b->isDestroyed);
    EXPECT_TRUE(api()._regist_.Shaders.empty());
}

TEST_F(ShaderTest, GeneratedIdsAvoidShadersAndComeBackWhenTheyLeave) {
    const std::string t = "AUTO_1700000000";
    // Takes the very id that GetUUID would hand out first, so the generator has to append a digit.
    // Once fin frees it, the plain id comes back.
    auto s = shader(t, painter("threshold", 1.0));
    EXPECT_EQ(api().GetUUID(), t + "0");
    s->fin();
    EXPECT_EQ(api().GetUUID(), t);
}

}  // namespace
