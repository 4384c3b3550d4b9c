#pragma once
// What the slot commands keep between calls: the saves on their way to the disk and how the last
// one of each slot ended, so that "저장체크" right after "저장" tells whether that save landed; and
// the faults of broken slots already printed, so that a slot screen asking again prints none.
#include <map>
#include <string>

namespace commands {

class SlotOutcomes {
public:
    // A save of the slot handed to the writer.
    void handed(const std::string& slot) {
        ++saves_[slot].onItsWay;
        faults_.erase(slot);
    }
    // Its end, on the main thread.
    void ended(const std::string& slot, bool landed) {
        Saves& s = saves_[slot];
        if (s.onItsWay > 0) --s.onItsWay;
        s.lastLanded = landed;
        if (landed) faults_.erase(slot);
    }
    bool onItsWay(const std::string& slot) const {
        auto it = saves_.find(slot);
        return it != saves_.end() && it->second.onItsWay > 0;
    }
    // Once nothing of the slot is on its way: whether its last save landed (true when none was made).
    bool lastLanded(const std::string& slot) const {
        auto it = saves_.find(slot);
        return it == saves_.end() || it->second.lastLanded;
    }

    // True the first time the fault is met for the slot since it last read, changed or was removed.
    bool firstMeeting(const std::string& slot, const std::string& fault) {
        auto [it, added] = faults_.try_emplace(slot, fault);
        if (added) return true;
        if (it->second == fault) return false;
        it->second = fault;
        return true;
    }
    void forgetFault(const std::string& slot) { faults_.erase(slot); }
    void forgetFaults() { faults_.clear(); }

private:
    struct Saves {
        int onItsWay = 0;
        bool lastLanded = true;
    };
    std::map<std::string, Saves> saves_;
    std::map<std::string, std::string> faults_;  // slot -> the fault printed
};

}  // namespace commands
