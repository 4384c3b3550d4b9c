#pragma once
// The API fixture with an input dispatcher for text fields, a scene, and packaged font files copied
// from the installed Nanum fonts into the resource root.
#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ApiFixture.h"
#include "LogCapture.h"
#include "api/nodes/FontResolution.h"
#include "api/nodes/Label.h"
#include "api/nodes/TextInput.h"
#include "engine/gfx/Mat4.h"
#include "engine/platform/InputDispatcher.h"
#include "engine/text/FontResolver.h"
#include "engine/text/Label.h"
#include "engine/text/TextInput.h"
#include "engine/text/TextSystem.h"

namespace apitest {

inline std::string nanum(const std::string& file) { return std::string(engine::kSystemFontFolder) + "/" + file; }

class TextNodeTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        api_ = std::make_unique<kova::Api>(
            kova::Platform{*director_, scheduler_, *files_, [this] { return clock_; }, &input_, nullptr});
        kova::Scene::create(api());
    }

    // Copies an installed Nanum font to the resource root under the packaged name.
    std::string package(const std::string& nanumFile, const std::string& packagedName) {
        const std::filesystem::path target = root_.root() / packagedName;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(nanum(nanumFile), target, std::filesystem::copy_options::overwrite_existing);
        return target.string();
    }
    engine::FontLibrary& fonts() { return director().text()->fonts(); }

    // The box, in design coordinates (y up), of the pixels of the drawn screen that pass the test.
    struct Box {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        int count = 0;
    };
    Box drawnWhere(const std::function<bool(engine::Color4B)>& test) {
        int w = 0, h = 0;
        window_->drawableSize(w, h);
        auto& r = director().renderer();
        r.beginScreen(w, h, window_->designSize(), {0, 0, 0, 1});
        director().runningScene()->visit(r, engine::Mat4::identity());
        r.flush();
        std::vector<engine::Color4B> pixels(static_cast<std::size_t>(w) * h);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const double sx = double(kW) / w, sy = double(kH) / h;
        Box box;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (test(pixels[static_cast<std::size_t>(y) * w + x])) {
                    box.x0 = std::min(box.x0, x * sx), box.x1 = std::max(box.x1, (x + 1) * sx);
                    box.y0 = std::min(box.y0, y * sy), box.y1 = std::max(box.y1, (y + 1) * sy);
                    ++box.count;
                }
        return box;
    }

    engine::InputDispatcher input_;
};

}  // namespace apitest
