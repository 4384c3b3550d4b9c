#pragma once
// The try/catch pair: run an action protected and hand a failure's message to a handler.
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace vm {

template <class H>
H Catch(H handler) {
    return handler;
}

// Returns the failure's message, or nothing when the action succeeded.
template <class A, class H>
std::optional<std::string> Try(A&& action, H&& handler) {
    try {
        std::forward<A>(action)();
        return std::nullopt;
    } catch (const std::exception& e) {
        std::string msg = e.what();
        handler(msg);
        return msg;
    }
}

}  // namespace vm
