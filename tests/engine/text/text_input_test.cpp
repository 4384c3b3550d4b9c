/*
 * Drives the on-screen text field by direct events and through the input dispatcher. Focus is the
 * shared state that matters: setEnableIME() gives or ends it, and SDL's text entry and the
 * dispatcher's text focus must follow. While focused, a field takes text and keys, reports
 * committed changes through one callback and Return through another. The later tests cover two
 * fields on one dispatcher and a field destroyed by its own handler.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/gfx/GfxFixture.h"
#include "engine/platform/InputDispatcher.h"
#include "engine/text/TextInput.h"
#include "engine/text/TextSystem.h"

namespace engine {
namespace {

TextEvent typed(const char* utf8) { return TextEvent{false, utf8, 0, 0}; }
TextEvent composing(const char* utf8) { return TextEvent{true, utf8, 0, 0}; }
KeyEvent pressed(KeyCode code) { return KeyEvent{code, true, false}; }
KeyEvent released(KeyCode code) { return KeyEvent{code, false, false}; }

// A window is open, as in the player: focus starts and stops the system's text entry.
class TextInputField : public gfxtest::GfxTest {
protected:
    TextInput::Ptr field(const char* placeholder = "이름을 입력하세요") {
        auto f = TextInput::create(text_, placeholder, "NanumGothic", 24);
        scene_->addChild(f);
        // Both callbacks write into the fixture, so a test can check what was reported, how often
        // and in which order.
        f->setOnChange([this](const std::string& t) { changes_.push_back(t); });
        f->setOnReturn([this](const std::string& t) { returned_ = t; });
        return f;
    }
    std::shared_ptr<TextSystem> text_ = std::make_shared<TextSystem>();
    std::vector<std::string> changes_;
    // This start value tells a handler that was never called from one called with an empty text.
    std::string returned_ = "(none)";
};

TEST_F(TextInputField, ShowsThePlaceholderUntilTyped) {
    auto f = field();
    const Size empty = f->contentSize();
    EXPECT_EQ(f->shownText(), "이름을 입력하세요");
    EXPECT_EQ(f->string(), "");
    EXPECT_GT(empty.width, 100);

    // Without the focus, typing goes elsewhere.
    EXPECT_FALSE(f->handleEvent(typed("가")));
    f->setEnableIME(true);
    EXPECT_TRUE(f->hasFocus());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(f->handleEvent(composing("ㄱ")));
    EXPECT_EQ(f->shownText(), "ㄱ");
    EXPECT_TRUE(changes_.empty());  // composing is no change of the text
    f->handleEvent(composing("가"));
    f->handleEvent(typed("가"));
    f->handleEvent(typed("b"));
    EXPECT_EQ(f->string(), "가b");
    EXPECT_EQ(f->shownText(), "가b");
    // The box follows the text shown, so two typed letters are narrower than the long placeholder.
    EXPECT_LT(f->contentSize().width, empty.width);
    // Two commits give two reports, each with the whole text so far and not just the new letter.
    EXPECT_EQ(changes_, (std::vector<std::string>{"가", "가b"}));

    EXPECT_TRUE(f->handleEvent(pressed(KeyCode::Backspace)));
    EXPECT_TRUE(f->handleEvent(pressed(KeyCode::Backspace)));
    EXPECT_EQ(f->shownText(), "이름을 입력하세요");
    // Two presses removed both letters. A third has nothing to delete, so the field reports the
    // key as unused.
    EXPECT_FALSE(f->handleEvent(pressed(KeyCode::Backspace)));
    EXPECT_FALSE(f->handleEvent(released(KeyCode::Backspace)));
}

TEST_F(TextInputField, CommitsTheCompositionWhenLeft) {
    auto f = field();
    f->setMaxLength(3);
    f->setEnableIME(true);
    f->handleEvent(typed("한글"));
    f->handleEvent(composing("날"));
    // Giving up the focus commits the syllable still being composed. Two letters plus this one
    // just fit the limit of 3.
    f->setEnableIME(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(f->string(), "한글날");
    EXPECT_EQ(changes_.back(), "한글날");
    f->setEnableIME(true);
    f->handleEvent(typed("!"));
    EXPECT_EQ(f->string(), "한글날");  // at the limit
    // Return works at the limit as well, since it adds no letter.
    f->handleEvent(pressed(KeyCode::Return));
    EXPECT_EQ(returned_, "한글날");

    // Leaving the scene ends text entry.
    f->removeFromParent();
    EXPECT_FALSE(f->hasFocus());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(TextInputField, PasswordModeShowsBullets) {
    auto f = field("암호");
    f->setString("ab가");
    f->setPasswordMode(true);
    // Password mode changes what is shown; string() still gives the real text.
    EXPECT_EQ(f->string(), "ab가");
    EXPECT_EQ(f->shownText(), "\u25CF\u25CF\u25CF");
    // The bullets are real letters of the font, not empty boxes.
    for (const PlacedGlyph& g : f->layout().glyphs) EXPECT_NE(g.glyph.index, 0u);
    f->setString("");
    // The placeholder is not hidden behind bullets, even in password mode.
    EXPECT_EQ(f->shownText(), "암호");
}

TEST_F(TextInputField, TakesTextFromTheInputDispatcherWhileFocused) {
    InputDispatcher input;
    auto f = field();
    f->attachInput(&input);
    // Being attached is not enough: the dispatcher sends text to the field once it has taken the
    // focus.
    EXPECT_FALSE(input.hasTextFocus());
    f->setEnableIME(true);
    EXPECT_TRUE(input.hasTextFocus());
    input.dispatchText({true, "ㅎ", 1, 0});
    EXPECT_EQ(f->shownText(), "ㅎ");
    input.dispatchText({false, "한", 0, 0});
    input.dispatchText({false, "국", 0, 0});
    input.dispatchKey({KeyCode::Backspace, true, false});
    input.dispatchKey({KeyCode::Backspace, false, false});  // the release deletes nothing
    // Backspace took the last syllable and left the first.
    EXPECT_EQ(f->string(), "한");
    input.dispatchKey({KeyCode::Return, true, false});
    EXPECT_EQ(returned_, "한");

    f->setEnableIME(false);
    EXPECT_FALSE(input.hasTextFocus());
    input.dispatchText({false, "x", 0, 0});
    input.dispatchKey({KeyCode::Backspace, true, false});
    // Neither the letter nor the Backspace sent after the focus ended has reached the field.
    EXPECT_EQ(f->string(), "한");
}

// A second field that takes the focus takes the keys and the system's text entry with it.
TEST_F(TextInputField, AFieldFocusedLaterTakesTheKeys) {
    InputDispatcher input;
    auto first = field(), second = field();
    for (auto& f : {first, second}) f->attachInput(&input);
    first->setString("ab");
    second->setString("cd");
    first->setEnableIME(true);
    // The first field is not told to let go beforehand, so taking the focus has to move it within
    // the dispatcher.
    second->setEnableIME(true);
    input.dispatchText({false, "x", 0, 0});
    input.dispatchKey({KeyCode::Backspace, true, false});
    input.dispatchKey({KeyCode::Backspace, true, false});
    EXPECT_EQ(first->string(), "ab");
    // "cd" plus "x" is "cdx", and two presses of Backspace leave "c". The first field keeps its
    // text, so no event reached both.
    EXPECT_EQ(second->string(), "c");
    // The first field leaving does not end the second's text entry.
    first->removeFromParent();
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(input.hasTextFocus());
    input.dispatchText({false, "e", 0, 0});
    EXPECT_EQ(second->string(), "ce");
    second->setEnableIME(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Return takes the field off the screen, its last owner, and the handler goes on with what it captured.
TEST_F(TextInputField, SurvivesAReturnHandlerThatRemovesIt) {
    InputDispatcher input;
    // A weak pointer lets the test watch the field without keeping it alive.
    std::weak_ptr<TextInput> weak;
    {
        // This local owner goes at the end of the block, and the scene then holds the field alone.
        auto f = field();
        f->attachInput(&input);
        f->setEnableIME(true);
        weak = f;
    }
    input.dispatchText({false, "끝", 0, 0});
    std::vector<std::string> log;
    std::string tag = "entered ";
    // The handler gets a plain pointer to the scene, which the fixture owns and which outlives the
    // call.
    Node* scene = scene_.get();
    weak.lock()->setOnReturn([&log, tag, scene](const std::string& text) {
        // The field is removed first and the captured log and tag are used after that, so the
        // running handler must outlive the field that held it.
        scene->removeAllChildren();
        log.push_back(tag + text);
    });
    input.dispatchKey({KeyCode::Return, true, false});
    // Nothing may still own the field once the dispatch has returned, so a reference taken to get
    // through the call has to be dropped by then.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(log, (std::vector<std::string>{"entered 끝"}));
    // A destroyed field must also give up the text focus, or the dispatcher would go on sending to
    // it.
    EXPECT_FALSE(input.hasTextFocus());
}

}  // namespace
}  // namespace engine
