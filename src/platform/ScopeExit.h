#pragma once

#include <exception>

// Runs an action when the scope is left, on every path (a page's title moves
// even when its fetch ends with an error). When the scope is left by an
// error, an error of the action is dropped: the first one is reported, and a
// second one thrown while the first is on its way would end the program.
template <typename F>
struct ScopeExit {
    F action;
    int uncaught = std::uncaught_exceptions();
    ~ScopeExit() noexcept(false) {
        if (std::uncaught_exceptions() == uncaught) {
            action();
            return;
        }
        try {
            action();
        } catch (...) {
        }
    }
};
template <typename F>
ScopeExit(F) -> ScopeExit<F>;
