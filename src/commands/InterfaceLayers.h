#pragma once
// The z order that GUI "예" gives the node of each command. The engine library puts every command's
// node at kInterfaceZ; a library with its own layering sets the z of the commands it changes, and
// the handlers read it here, so they need not be copied.
#include <string>
#include <string_view>

#include "base/StringMap.h"
#include "commands/Args.h"

namespace commands {

class InterfaceLayers {
public:
    // The command's z order; kInterfaceZ for a command without its own.
    double z(std::string_view command) const {
        auto it = z_.find(command);
        return it == z_.end() ? kInterfaceZ : it->second;
    }
    void set(std::string command, double z) { z_.insert_or_assign(std::move(command), z); }

private:
    base::StringMap<double> z_;
};

}  // namespace commands
