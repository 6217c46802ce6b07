#pragma once

// Runs an action when the scope is left, on every path (a page's title moves
// even when its fetch ends with an error).
template <typename F>
struct ScopeExit {
    F action;
    ~ScopeExit() { action(); }
};
template <typename F>
ScopeExit(F) -> ScopeExit<F>;
