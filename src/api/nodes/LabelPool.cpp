/*
 * Keeps engine labels for reuse in nested maps keyed by text, font and size, first in, first out.
 * take only looks keys up, so a miss adds no entries, while put creates the list it needs.
 */
#include "api/nodes/LabelPool.h"

#include "engine/text/Label.h"

namespace kova {

std::shared_ptr<engine::Label> LabelPool::take(const std::string& text, const std::string& font,
                                               const std::string& size) {
    auto a = lists_.find(text);
    if (a == lists_.end()) return nullptr;
    auto b = a->second.find(font);
    if (b == a->second.end()) return nullptr;
    auto c = b->second.find(size);
    if (c == b->second.end() || c->second.empty()) return nullptr;
    auto label = std::move(c->second.front());
    // Erasing from the front shifts the rest down, at most five moves since a list holds six.
    c->second.erase(c->second.begin());
    return label;
}

bool LabelPool::put(const std::string& text, const std::string& font, const std::string& size,
                    std::shared_ptr<engine::Label> label) {
    auto& list = lists_[text][font][size];
    // On a refusal the passed hold ends with this call.
    if (list.size() >= kMaxPerList) return false;
    list.push_back(std::move(label));
    return true;
}

std::size_t LabelPool::count(const std::string& text, const std::string& font, const std::string& size) const {
    auto a = lists_.find(text);
    if (a == lists_.end()) return 0;
    auto b = a->second.find(font);
    if (b == a->second.end()) return 0;
    auto c = b->second.find(size);
    return c == b->second.end() ? 0 : c->second.size();
}

}  // namespace kova
