#pragma once
// Engine labels kept for reuse, by text, then font name as passed, then size as text. A list holds at
// most six; each pooled label is one extra hold. Nothing is pooled unless a label asks for it.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Label;
}

namespace kova {

class LabelPool {
public:
    static constexpr std::size_t kMaxPerList = 6;

    // Takes the first pooled label for the key, or none.
    std::shared_ptr<engine::Label> take(const std::string& text, const std::string& font, const std::string& size);
    // Keeps the label unless its list is full; true when kept.
    bool put(const std::string& text, const std::string& font, const std::string& size,
             std::shared_ptr<engine::Label> label);
    std::size_t count(const std::string& text, const std::string& font, const std::string& size) const;
    // Gives back every hold; the pool is empty.
    void clear() { lists_.clear(); }

private:
    std::map<std::string, std::map<std::string, std::map<std::string, std::vector<std::shared_ptr<engine::Label>>>>>
        lists_;
};

}  // namespace kova
