/*
 * Builds the player's own screen out of engine nodes and feeds it touches, log lines and progress.
 * ShowRemoteScreen puts together a fresh scene, replaces the current panel, bar and button list,
 * makes the scene the running one and then registers the touch listeners. Touches go from those
 * listeners to buttons_, with tracking_ holding the pressed button until its touch ends. RemoteLog
 * and setProgress act on whichever panel and bar are current. The listeners capture this, so they
 * are withdrawn on a rebuild, on the scene's exit and on destruction.
 */
#include "boot/RemoteScreen.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/Log.h"
#include "base/Utf8.h"
#include "engine/Director.h"
#include "engine/gfx/Texture.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Button.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Slider.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "vm/values/Value.h"

namespace boot {

namespace {

constexpr const char* kEventName = "boot.remote";
constexpr const char* kTitle = "코바엔진 리모트";
constexpr const char* kRunButton = "저장된 파일 실행하기";
constexpr const char* kCrashButton = "크래시파일 리포트";
constexpr const char* kNotSupported = "해당 기능은 아직 지원하지 않습니다.";

constexpr engine::Color3B kBackground{36, 40, 48}, kRibbon{58, 66, 82}, kPanel{22, 24, 30};
constexpr engine::Color3B kButton{70, 78, 94}, kButtonHighlighted{104, 114, 134};
constexpr engine::Color3B kTrack{50, 52, 62}, kProgress{86, 156, 214}, kThumb{220, 222, 230};

// A plain box of one colour, cut as a nine-slice so that it takes any size.
std::shared_ptr<engine::NineSliceSprite> plainBox(engine::Color3B c) {
    // 4 x 4 pixels of 4 bytes each, 64 in all; the loop steps one pixel at a time and makes each
    // opaque.
    std::array<uint8_t, 4 * 4 * 4> pixels{};
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = c.r;
        pixels[i + 1] = c.g;
        pixels[i + 2] = c.b;
        pixels[i + 3] = 255;
    }
    auto tex = engine::Texture::create(4, 4, engine::TextureFormat::RGBA8, pixels.data());
    // The middle starts at 1, 1 and is 2 x 2, which leaves a border one pixel wide on each side.
    return engine::NineSliceSprite::create(tex, {{1, 1}, {2, 2}});
}

std::string numberText(float v) { return vm::Value(static_cast<double>(v)).toText(); }

// Counts the draws of the scene it belongs to.
class DrawCounter : public engine::Node {
public:
    explicit DrawCounter(std::shared_ptr<int> draws) : draws_(std::move(draws)) {}
    // Draws nothing itself. Each rebuilt scene gets a counter on the same integer, so the count
    // runs on across rebuilds.
    void draw(engine::Renderer&, const engine::Mat4&) override { ++*draws_; }

private:
    std::shared_ptr<int> draws_;
};

}  // namespace

// The slider of three pictures, or two boxes when one is missing.
struct RemoteScreen::ProgressBar {
    engine::Node::Ptr node;
    // Either slider or fill is set, not both; node is the root of whichever was built.
    std::shared_ptr<engine::Slider> slider;
    std::shared_ptr<engine::NineSliceSprite> fill;
    float width = 0;

    void set(double percent) {
        if (slider) slider->setValue(static_cast<float>(percent));
        if (fill) {
            // With a width of 300, 25 percent gives a fill 75 wide. The lower bound keeps a
            // negative percentage from giving a negative width; the upper limit is left to
            // setProgress.
            fill->setContentSize({std::max(0.0f, width * static_cast<float>(percent) / 100), fill->contentSize().height});
            fill->setVisible(percent > 0);
        }
    }
};

RemoteScreen::RemoteScreen(engine::Director& director, engine::FileUtils& files) : director_(director), files_(files) {}

RemoteScreen::~RemoteScreen() {
    // The scene may live on after this object, so everything registered here that captures this
    // and is called on a touch or a scene event has to go first.
    stopListening();
    if (scene_) scene_->removeEventHandlers(kEventName);
}

void RemoteScreen::reportMissing(const std::string& name) {
    // The list is kept across rebuilds, so a picture that both buttons ask for, or that each new
    // screen asks for again, is still logged once.
    if (std::find(missing_.begin(), missing_.end(), name) != missing_.end()) return;
    missing_.push_back(name);
    base::logLine("remote screen: " + name + " is missing; a plain box stands in");
}

// Gives a Sprite when the picture loads and a NineSliceSprite when the box stands in;
// ShowRemoteScreen tells the two apart to size the background. A file that is found but gives an
// empty sprite also ends in the box, without a log line.
engine::Node::Ptr RemoteScreen::picture(const std::string& name, engine::Color3B fallback) {
    std::string path = files_.fullPathForFilename(name);
    if (!path.empty()) {
        auto s = engine::Sprite::createFromFile(director_.textures(), path);
        if (!s->empty()) return s;
    } else {
        reportMissing(name);
    }
    return plainBox(fallback);
}

engine::Node::Ptr RemoteScreen::nineSlice(const std::string& name, engine::Rect insets, engine::Color3B fallback) {
    std::string path = files_.fullPathForFilename(name);
    if (!path.empty()) {
        auto s = engine::NineSliceSprite::createFromFile(director_.textures(), path, insets);
        if (!s->empty()) return s;
    } else {
        reportMissing(name);
    }
    return plainBox(fallback);
}

std::shared_ptr<engine::Button> RemoteScreen::button(const std::string& caption) {
    auto b = engine::Button::create(nineSlice("extensions/button.png", {}, kButton),
                                    nineSlice("extensions/buttonHighlighted.png", {}, kButtonHighlighted));
    b->setTitle(engine::Label::create(director_.text(), caption, "Marker Felt", 30));
    b->setTitleColors({159, 168, 176}, {255, 255, 255});
    // The touch listener looks for its target in this list, so a button that is not in it would be
    // drawn but get no touches.
    buttons_.push_back(b);
    return b;
}

std::unique_ptr<RemoteScreen::ProgressBar> RemoteScreen::progressBar() {
    auto bar = std::make_unique<ProgressBar>();
    const char* names[] = {"extensions/sliderTrack.png", "extensions/sliderProgress.png", "extensions/sliderThumb.png"};
    std::string paths[3];
    bool all = true;
    // Goes on after a miss, so that each absent picture is reported and not just the first.
    for (int i = 0; i < 3; ++i) {
        paths[i] = files_.fullPathForFilename(names[i]);
        if (paths[i].empty()) {
            reportMissing(names[i]);
            all = false;
        }
    }
    if (all) {
        bar->slider = engine::Slider::createFromFiles(director_.textures(), paths[0], paths[1], paths[2]);
        if (!bar->slider->empty()) {
            bar->slider->setRange(0, 100);
            // The bar only shows progress; it is not for the user to drag.
            bar->slider->setEnabled(false);
            bar->node = bar->slider;
            return bar;
        }
        // Dropped so that set() drives the boxes alone.
        bar->slider.reset();
    }
    bar->width = 300;
    auto track = plainBox(kTrack);
    track->setContentSize({bar->width, 12});
    bar->fill = plainBox(kProgress);
    // Anchored at its lower left corner, the fill grows to the right from the track's start.
    bar->fill->setAnchorPoint({0, 0});
    bar->fill->setContentSize({0, 12});
    bar->fill->setVisible(false);
    track->addChild(bar->fill);
    auto end = plainBox(kThumb);  // the track's right end, where 100 lies
    end->setContentSize({2, 12});
    end->setAnchorPoint({0, 0});
    end->setPosition(bar->width - 2, 0);
    track->addChild(end);
    bar->node = track;
    return bar;
}

void RemoteScreen::ShowRemoteScreen(int w, int h, bool logTouches) {
    // The old screen is detached before the new one is built. Its Exit handler must be gone before
    // runScene, or the old scene's exit could remove the listeners of the new screen; clearing
    // tracking_ keeps a touch still held down from reaching an old button.
    stopListening();
    if (scene_) scene_->removeEventHandlers(kEventName);
    buttons_.clear();
    tracking_.reset();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);

    auto scene = engine::Node::create();
    scene->setContentSize({fw, fh});
    scene->addChild(std::make_shared<DrawCounter>(draws_));
    auto layer = engine::Node::create();
    layer->setContentSize({fw, fh});
    layer->setAnchorPoint({0, 0});
    scene->addChild(layer);

    auto background = picture("extensions/background.png", kBackground);
    background->setAnchorPoint({0.5f, 0.5f});
    background->setPosition(fw / 2, fh / 2);
    if (dynamic_cast<engine::NineSliceSprite*>(background.get())) {
        background->setContentSize({fw, fh});
    } else {
        engine::Size s = background->contentSize();
        background->setScale(s.width > 0 ? fw / s.width : 1, s.height > 0 ? fh / s.height : 1);
    }
    layer->addChild(background);

    auto ribbon = nineSlice("extensions/ribbon.png", {{1, 1}, {48, 55}}, kRibbon);
    ribbon->setAnchorPoint({0.5f, 0.5f});
    ribbon->setContentSize({fw, 57});
    // Half of 57 below the top, so that the upper edges meet: at a height of 720 the centre is at
    // 691.5 and the ribbon spans 663 to 720.
    ribbon->setPosition(fw / 2, fh - 28.5f);
    layer->addChild(ribbon);

    auto title = engine::Label::create(director_.text(), kTitle, "Arial", 12);
    title->setPosition(fw / 2, fh - 5 - title->contentSize().height / 2);
    layer->addChild(title, 1);

    auto panel = nineSlice("extensions/buttonBackground.png", {}, kPanel);
    panel->setAnchorPoint({0.5f, 1});
    // At a height of 720 the panel hangs from 670 down to 370, which clears the first button,
    // centred at 260.
    panel->setContentSize({fw - 100, kPanelHeight});
    panel->setPosition(fw / 2, fh - 50);
    layer->addChild(panel);
    // A new Panel starts with no lines and no label, so the log of the previous screen is not
    // carried over.
    panel_ = std::make_unique<Panel>();
    panel_->node = panel;

    auto run = button(kRunButton);
    run->setPosition(fw / 2, fh / 2 - 100);
    run->setOnPress([this](engine::Button&) {
        // Looked up at the press, so the callback may be set or changed after the screen is built;
        // while it is empty the button does nothing.
        if (onRunSavedFiles) onRunSavedFiles();
    });
    layer->addChild(run);
    auto crash = button(kCrashButton);
    crash->setPosition(fw / 2, fh / 2 - 150);
    crash->setOnPress([this](engine::Button&) { RemoteLog(kNotSupported); });
    layer->addChild(crash);

    bar_ = progressBar();
    bar_->node->setAnchorPoint({0.5f, 1});
    bar_->node->setPosition(fw / 2, fh / 2 - 180);
    layer->addChild(bar_->node);
    progress_ = 0;
    bar_->set(0);

    scene_ = scene;
    // Input reaches this screen only while it runs.
    scene_->addEventHandler(kEventName, [this](engine::Node&, engine::NodeEvent e) {
        if (e == engine::NodeEvent::Exit) stopListening();
    });
    director_.runScene(scene_);
    listen(logTouches);
}

void RemoteScreen::listen(bool logTouches) {
    engine::InputDispatcher& input = director_.input();
    if (logTouches) {
        engine::TouchListener logger;
        logger.began = [this](const engine::Touch& t) {
            RemoteLog(numberText(t.x) + " / " + numberText(t.y));
            // False leaves the touch unclaimed, so logging does not take it from the buttons.
            return false;
        };
        listeners_.push_back(input.addTouchListener(std::move(logger)));
    }
    engine::TouchListener buttons;
    buttons.began = [this](const engine::Touch& t) {
        // One touch at a time: a second finger is refused while a button is held.
        if (tracking_) return false;
        for (const auto& b : buttons_)
            if (b->touchBegan({t.x, t.y})) {
                tracking_ = b;
                return true;
            }
        return false;
    };
    buttons.moved = [this](const engine::Touch& t) {
        if (tracking_) tracking_->touchMoved({t.x, t.y});
    };
    buttons.ended = [this](const engine::Touch& t) {
        // Taken out of tracking_ before the call, because a press may run code that builds the
        // screen again. The local pointer keeps the button alive meanwhile, even if buttons_ is
        // cleared.
        auto b = std::move(tracking_);
        if (b) b->touchEnded({t.x, t.y});
    };
    buttons.cancelled = [this](const engine::Touch&) {
        auto b = std::move(tracking_);
        if (b) b->touchCancelled();
    };
    listeners_.push_back(input.addTouchListener(std::move(buttons)));
}

// Can be called repeatedly: the list is emptied, so a second call finds nothing to remove.
void RemoteScreen::stopListening() {
    for (auto id : listeners_) director_.input().removeListener(id);
    listeners_.clear();
}

void RemoteScreen::RemoteLog(const std::string& text) {
    if (!panel_) return;
    // Hangul syllables take 3 bytes each, so a line of them alone keeps 16, or 48 bytes.
    // kNotSupported has 15 syllables, 4 spaces and a full stop, exactly 50 bytes, and fits whole.
    std::string line(base::cutUtf8(text, kLineBytes));
    Panel& p = *panel_;
    if (!p.label) {
        p.label = engine::Label::create(director_.text(), "", "Arial", 15);
        p.label->setAnchorPoint({0, 0});
        p.label->setAlignment(engine::TextAlign::Left);
        p.label->setPosition(0, 0);
        p.node->addChild(p.label, 1);
    }
    p.lines.push_back(std::move(line));
    // The label holds all the lines as one string, so each change sets the whole text again.
    auto show = [&p] {
        std::string joined;
        for (size_t i = 0; i < p.lines.size(); ++i) {
            if (i) joined += '\n';
            joined += p.lines[i];
        }
        p.label->setString(joined);
    };
    show();
    // The height is known only once the text is set, hence one line removed and shown again per
    // pass. The newest line stays even if it alone is taller than the panel.
    while (p.lines.size() > 1 && p.label->contentSize().height > kPanelHeight) {
        p.lines.erase(p.lines.begin());
        show();
    }
}

// Only the hold on the panel is given up; its node is still a child of the scene's layer, so the
// lines already there stay visible.
void RemoteScreen::forgetLogPanel() { panel_.reset(); }

void RemoteScreen::setProgress(double percent) {
    progress_ = std::clamp(percent, 0.0, 100.0);
    if (bar_) bar_->set(progress_);
}

const std::vector<std::string>& RemoteScreen::lines() const {
    // A lasting empty list, so that a reference can be returned without a panel. A reference to a
    // panel's own lines ends with that panel.
    static const std::vector<std::string> none;
    return panel_ ? panel_->lines : none;
}

}  // namespace boot
