#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;
class QWidget;

// Requests to the web service and device transfers run on a worker thread
// while the window thread waits for them here: it keeps painting and moving
// the windows, lets no input reach them, and holds back window timers and
// device notifications until the wait is over, so a handler still reads as
// one straight sequence and no second action can start inside the first.
// After a moment a small window names the wait and offers Cancel.

// Thrown where a wait was cancelled by the person. An action ends quietly;
// a refresh keeps what it showed.
class WaitCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The wait was cancelled."; }
};

inline const QString kWaitingForService = QStringLiteral("Waiting for the R3LO service...");
inline const QString kReadingDevice = QStringLiteral("Reading the R3LO device...");

// The wait window appears after this long.
inline constexpr int kWaitWindowDelayMs = 400;

// Runs `work` on a worker thread and waits for it on the window thread,
// `what` naming the wait; what `work` throws is thrown here. Off the window
// thread (a worker's own nested request, or a program without windows)
// `work` runs right here, as part of the wait under way. Throws
// WaitCancelled when cancelled.
void WaitForWork(const QString& what, const std::function<void()>& work);

// The same for work with a result, which it returns.
template <typename F>
auto WaitFor(const QString& what, F&& work) -> decltype(work()) {
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
        WaitForWork(what, work);
    } else {
        std::optional<Result> result;
        WaitForWork(what, [&] { result.emplace(work()); });
        return std::move(*result);
    }
}

// Whether the window thread is waiting right now.
bool Waiting();

// For the work: throws WaitCancelled once the wait it serves is cancelled.
void ThrowIfCancelled();
bool CancelRequested();
// For the work: what the wait window says, and how far it has come (a bar
// from 0 to `total` when `total` is positive). Any thread.
void ReportWaitProgress(const QString& text, int done = 0, int total = 0);

// The wait a piece of work serves, to be carried into a helper thread.
class WaitToken {
public:
    struct State;
    static WaitToken Current();
    // Makes the token's wait the one this thread serves while it lives.
    class Adopt {
    public:
        explicit Adopt(const WaitToken& token);
        ~Adopt();
        Adopt(const Adopt&) = delete;
        Adopt& operator=(const Adopt&) = delete;

    private:
        std::shared_ptr<State> previous_;
    };

    std::shared_ptr<State> state;
};

// Calls `wake` (from the window thread) when the wait this thread serves is
// cancelled, for as long as it lives: a transfer sleeping in a poll wakes up
// at once instead of at its next time-out.
class CancelWake {
public:
    explicit CancelWake(std::function<void()> wake);
    ~CancelWake();
    CancelWake(const CancelWake&) = delete;
    CancelWake& operator=(const CancelWake&) = delete;

private:
    std::shared_ptr<WaitToken::State> state_;
    int id_ = 0;
};

// Runs `action` now, or, when a wait is under way, once after it from the
// event loop (never nested in the handler that waited), unless `context` is
// gone by then. Actions with the same `context` and `key` that come due during
// one wait run once.
void WhenNotWaiting(QObject* context, const QString& key, std::function<void()> action);

// The wait window while it shows (tests and the demo look at it).
QWidget* WaitWindow();
