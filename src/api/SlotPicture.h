#pragma once
// Pictures of the save store ("save/<slot>/screenshot.png"), read without following a link
// (StoreFolder). A slot whose folder opens always gives a picture of the screen's size, the
// screenshot's: its own when it reads and decodes, else a plain stand-in after a printed line, so
// that the picture a slot screen makes the slot's touch target is always there to tap.
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Sprite;
class Texture;
}  // namespace engine

namespace kova {

class Api;

bool inSaveStore(std::string_view path);

struct SlotPicture {
    std::shared_ptr<engine::Texture> texture;  // null: the slot's folder cannot be opened
    bool standIn = false;                      // to be shown at the screen's size
};

// Every reader first waits for the slot writes on their way. `path` is a safe script path.
// At once, from the texture cache when the picture was read before.
SlotPicture slotPicture(Api& api, const std::string& path);
// The sprite at once, at the screen's size, its picture decoded in the background; null when the
// slot's folder cannot be opened.
std::shared_ptr<engine::Sprite> slotPictureInBackground(Api& api, const std::string& path);

}  // namespace kova
