#pragma once
// Ids that begin with "KOVA" belong to the engine itself: the text window's nodes, key hook, timers
// and sounds, the Ctrl-skip and scroll timers, and the exit events that the display API installs.
// Saves leave them out. Generated ids ("AUTO_...") are never system ids.
#include <string_view>

namespace kova {

class Node;

inline constexpr std::string_view kSystemIdPrefix = "KOVA";

inline bool isSystemId(std::string_view id) { return id.starts_with(kSystemIdPrefix); }

// Whether a save leaves the node out: its own id is a system id, or its parent node's is (a
// top-level node's parent, the scene, does not count).
bool isSystemNode(const Node& node);

}  // namespace kova
