#pragma once
// The order of the player's own per-frame entries on the engine scheduler (lowest first). Entries
// that name no priority (video players, the tool link) keep 0 and run after both.
namespace kova::frame_order {

// The machine's per-frame entry (installed through vm::Machine::Hooks::installFrameEntry). The
// machine wakes the threads whose sleep ended before any timer fires, so a sleep begun inside a
// timer callback is first counted down on the next frame, never in the frame that began it.
inline constexpr int kMachineFrameEntry = -20;
// The global timer: every script and system timer, with the frame's dt.
inline constexpr int kGlobalTimer = -10;

}  // namespace kova::frame_order
