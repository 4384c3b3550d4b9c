#pragma once
// The content version save slots carry: given, or computed at its first use and kept. Copies share
// the computation, so the digest is made at most once however many contexts hold it.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace commands {

class SlotVersion {
public:
    SlotVersion();
    SlotVersion(std::string value);  // a version given as it is
    SlotVersion(const char* value);
    explicit SlotVersion(std::function<std::string()> compute);

    // Computes it on the first call (from any thread; later callers wait for it).
    const std::string& get() const;

private:
    struct State {
        std::once_flag once;
        std::function<std::string()> compute;
        std::string value;
    };
    std::shared_ptr<State> state_;
};

}  // namespace commands
