#pragma once
// A game packed by the real packer from a title scene and plain-colour pictures, and the colour of
// a screenshot's pixel: for the player tests that look at what a picture command put on screen.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "PlayerFixture.h"
#include "engine/image/Image.h"
#include "tools/RunProgram.h"

namespace playertest {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class PackedPicturesTest : public PlayerTest {
protected:
    struct Picture {
        std::string name;
        int width, height;
        Rgb colour;
    };

    // Packs the title scene with the standard macro module and the pictures under image/.
    void packGame(const std::string& titleScene, const std::vector<Picture>& pictures) {
        for (const Picture& p : pictures) {
            engine::Image image;
            image.width = p.width;
            image.height = p.height;
            image.pixels.resize(static_cast<size_t>(p.width) * p.height * 4);
            for (size_t i = 0; i < image.pixels.size(); i += 4) {
                image.pixels[i] = static_cast<uint8_t>(p.colour.r);
                image.pixels[i + 1] = static_cast<uint8_t>(p.colour.g);
                image.pixels[i + 2] = static_cast<uint8_t>(p.colour.b);
                image.pixels[i + 3] = 255;
            }
            const std::vector<uint8_t> png = engine::encodePng(image);
            write("source/image/" + p.name, std::string(png.begin(), png.end()));
        }
        write("source/pack.json", "{}");
        write("source/screens/메인.hbx", titleScene);
        auto packed = toolstest::runProgram(KOVA_PACK, {"--libdef", KOVA_LIBDEF_MODULE, dir_.path("source"), game()});
        ASSERT_EQ(packed.status, 0) << packed.err;
    }

    // The colour at (x, y) from the top-left of the PNG at the path below the test folder; black
    // with a failure when it cannot be read.
    Rgb pixel(const std::string& relative, int x, int y) const {
        const std::string bytes = read(relative);
        std::string error;
        auto image = engine::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
        if (!image) {
            ADD_FAILURE() << relative << ": " << error;
            return {0, 0, 0};
        }
        const uint8_t* p = image->at(x, y);
        return {p[0], p[1], p[2]};
    }
};

}  // namespace playertest
