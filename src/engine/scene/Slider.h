#pragma once
// A slider control from three pictures: the track, the filled part from the left up to the value,
// and the thumb at the value. Values run from the minimum to the maximum (0..100 by default).
// Touches come in design coordinates; the callback runs when the user changes the value. Given a
// dispatcher, the slider takes touches from it while it is in the running scene, beside every other
// listener (it swallows none).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class InputDispatcher;
class Texture;
class TextureCache;

class Slider : public Node {
public:
    // Empty (empty() true) when a picture is missing.
    static std::shared_ptr<Slider> create(std::shared_ptr<Texture> track, std::shared_ptr<Texture> progress,
                                          std::shared_ptr<Texture> thumb);
    static std::shared_ptr<Slider> createFromFiles(TextureCache& cache, const std::string& track,
                                                   const std::string& progress, const std::string& thumb);
    Slider();
    ~Slider() override;
    bool empty() const { return track_->empty() || progress_->empty() || thumb_->empty(); }

    void setRange(float minimum, float maximum);
    float minimum() const { return min_; }
    float maximum() const { return max_; }
    // Clamped to the range; does not run the callback.
    void setValue(float value);
    float value() const { return value_; }
    void setOnChange(std::function<void(Slider&, float value)> onChange) { onChange_ = std::move(onChange); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    bool touchBegan(Vec2 world);
    void touchMoved(Vec2 world);
    void touchEnded(Vec2 world);
    // Listens to the dispatcher (none: to nothing) whenever the slider is in the running scene.
    void attachInput(InputDispatcher* input);

protected:
    void onEnter() override;
    void onExit() override;

private:
    void listen(bool on);
    void layout();
    void valueFromPoint(Vec2 world);

    std::shared_ptr<Sprite> track_, progress_, thumb_;
    float min_ = 0, max_ = 100, value_ = 0;
    bool enabled_ = true, tracking_ = false;
    std::function<void(Slider&, float)> onChange_;
    InputDispatcher* input_ = nullptr;
    std::uint64_t listener_ = 0;
};

}  // namespace engine
