/*
 * Runs a piece of work on a worker thread while the window thread spins a local event loop,
 * blocking input to every window except a wait window that appears after a delay and offers
 * Cancel. A shared State carries cancellation, progress and wake callbacks between the window
 * thread, the worker (through a thread-local adopted token) and the wait window, which polls it.
 * Actions requested during a wait are queued, one per context and key, and run after the wait
 * ends. Nested waits, and calls made off the window thread, run the work directly.
 */
#include "platform/Waiting.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// The mutex guards wakes, nextWake, text, done and total. cancelled is atomic and is read without
// the lock.
struct WaitToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::map<int, std::function<void()>> wakes;
    int nextWake = 0;
    QString text;
    int done = 0;
    int total = 0;

    // The flag is set before the wakes run, so a woken waiter sees it. Wakes run under the
    // non-recursive mutex, so a wake must not create or destroy a CancelWake.
    void Cancel() {
        cancelled = true;
        const std::lock_guard lock(mutex);
        for (const auto& [id, wake] : wakes) wake();
    }
};

namespace {

// The wait the current thread is serving. It is set by Adopt on the worker and is null where no
// wait is served.
thread_local std::shared_ptr<WaitToken::State> tlsWait;

// Window-thread state of the wait under way.
bool waiting = false;
QPointer<QDialog> window;

struct Deferred {
    QPointer<QObject> context;
    QString key;
    std::function<void()> action;
};
std::vector<Deferred> deferred;

bool OnWindowThread() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// The list is swapped out first, so actions queued while these run wait for the next call. Actions
// whose context has been deleted are skipped.
void RunDeferred() {
    if (waiting) return;  // the wait under way runs them when it ends
    std::vector<Deferred> due;
    due.swap(deferred);
    for (Deferred& d : due) {
        if (d.context) d.action();
    }
}

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
        // Close counts as input, so other windows cannot be closed during a wait.
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// The widget an event is for: the object itself, or the widget a shortcut
// or other helper object belongs to. Window-level objects are let through;
// their widgets get the event next and are filtered there.
QWidget* OwningWidget(QObject* object) {
    // Walks up the parent chain to the nearest widget. An object with no widget above it gets null
    // and is not filtered.
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(o)) return widget;
    }
    return nullptr;
}

// Keeps every input away from the program's windows, except the wait window.
class InputBlocker final : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!IsInput(event->type())) return false;
        QWidget* widget = OwningWidget(object);
        if (!widget) return false;
        if (window && (widget == window || window->isAncestorOf(widget))) return false;
        // Returning true consumes the event before it reaches the widget.
        event->ignore();
        return true;
    }
};

// The small window that names the wait, with a bar for counted work and
// Cancel. Closing it or pressing Escape cancels too.
class WaitDialog final : public QDialog {
public:
    WaitDialog(QWidget* parent, std::shared_ptr<WaitToken::State> state) : QDialog(parent), state_(std::move(state)) {
        setObjectName(QStringLiteral("WaitWindow"));
        setWindowTitle(QStringLiteral("R3LO"));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(this);
        label_->setMinimumWidth(260);
        label_->setTextFormat(Qt::PlainText);
        bar_ = new QProgressBar(this);
        bar_->setVisible(false);
        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("WaitCancel"));
        cancel->setDefault(true);
        buttons->addStretch();
        buttons->addWidget(cancel);
        layout->addWidget(label_);
        layout->addWidget(bar_);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Cancel, closing the window and Escape all reject the dialog, and so all cancel. Update
        // stops refreshing once cancelled, so the cancelling text stays.
        connect(this, &QDialog::rejected, this, [this] {
            state_->Cancel();
            label_->setText(QStringLiteral("Cancelling..."));
        });
        connect(&poll_, &QTimer::timeout, this, &WaitDialog::Update);
        // The worker writes progress under the mutex, and the window reads it every 50 ms.
        poll_.start(50);
        Update();
    }

    void Update() {
        if (state_->cancelled) return;
        QString text;
        int done = 0, total = 0;
        {
            const std::lock_guard lock(state_->mutex);
            text = state_->text;
            done = state_->done;
            total = state_->total;
        }
        label_->setText(text);
        // A total of 0 shows text only. For example, done 3 and total 10 shows the bar at 3 of 10.
        bar_->setVisible(total > 0);
        if (total > 0) {
            bar_->setRange(0, total);
            bar_->setValue(done);
        }
    }

private:
    std::shared_ptr<WaitToken::State> state_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer poll_;
};

// Everything the window thread sets up for one wait, undone on every path.
class WindowWait {
public:
    // Input is blocked at once, but the window is shown only after kWaitWindowDelayMs, so short
    // waits show nothing.
    explicit WindowWait(std::shared_ptr<WaitToken::State> state) : state_(std::move(state)) {
        waiting = true;
        qApp->installEventFilter(&blocker_);
        show_.setSingleShot(true);
        QObject::connect(&show_, &QTimer::timeout, [this] { ShowWindow(); });
        show_.start(kWaitWindowDelayMs);
    }
    ~WindowWait() {
        show_.stop();
        // Deleting a null pointer, when the window was never shown, does nothing.
        delete window.data();
        qApp->removeEventFilter(&blocker_);
        waiting = false;
        // Queued deferred actions run later from the event loop, not inside this destructor.
        if (!deferred.empty()) QMetaObject::invokeMethod(qApp, &RunDeferred, Qt::QueuedConnection);
    }
    WindowWait(const WindowWait&) = delete;
    WindowWait& operator=(const WindowWait&) = delete;

private:
    void ShowWindow() {
        // The wait window is parented to the modal or active window in front.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent) parent = QApplication::activeWindow();
        window = new WaitDialog(parent, state_);
        window->show();
    }

    std::shared_ptr<WaitToken::State> state_;
    InputBlocker blocker_;
    QTimer show_;
};

}  // namespace

void WaitForWork(const QString& what, const std::function<void()>& work) {
    // A nested wait, or a call off the window thread, runs the work inline after checking whether
    // the wait being served was cancelled.
    if (waiting || !OnWindowThread()) {
        ThrowIfCancelled();
        work();
        return;
    }
    auto state = std::make_shared<WaitToken::State>();
    state->text = what;
    std::exception_ptr failure;
    {
        QEventLoop loop;
        WindowWait wait(state);
        // The worker captures the loop, failure and work by reference, which stays valid because
        // the worker is joined before the scope ends. The token is adopted only for the work
        // itself, and the quit is queued after it is restored.
        std::thread worker([&, state] {
            {
                const WaitToken::Adopt serving(WaitToken{state});
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // The window thread keeps handling events until the worker queues the quit.
        loop.exec();
        worker.join();
    }
    // The work's own exception takes precedence. A cancelled wait whose work ended normally still
    // throws WaitCancelled.
    if (failure) std::rethrow_exception(failure);
    if (state->cancelled) throw WaitCancelled();
}

bool Waiting() { return waiting; }

bool CancelRequested() { return tlsWait && tlsWait->cancelled; }

void ThrowIfCancelled() {
    if (CancelRequested()) throw WaitCancelled();
}

// Does nothing on a thread that serves no wait.
void ReportWaitProgress(const QString& text, int done, int total) {
    if (!tlsWait) return;
    const std::lock_guard lock(tlsWait->mutex);
    tlsWait->text = text;
    tlsWait->done = done;
    tlsWait->total = total;
}

WaitToken WaitToken::Current() { return WaitToken{tlsWait}; }

// The previous token is saved and restored when Adopt is destroyed, so nested adoptions unwind in
// order.
WaitToken::Adopt::Adopt(const WaitToken& token) : previous_(std::exchange(tlsWait, token.state)) {}

WaitToken::Adopt::~Adopt() { tlsWait = std::move(previous_); }

// The wake is registered only if this thread serves a wait. Ids count up from 1 under the lock.
CancelWake::CancelWake(std::function<void()> wake) : state_(tlsWait) {
    if (!state_) return;
    const std::lock_guard lock(state_->mutex);
    id_ = ++state_->nextWake;
    state_->wakes.emplace(id_, std::move(wake));
}

// Removal takes the lock that Cancel holds while calling wakes, so once this returns, the wake is
// never called again.
CancelWake::~CancelWake() {
    if (!state_) return;
    const std::lock_guard lock(state_->mutex);
    state_->wakes.erase(id_);
}

// Outside a wait the action runs at once. During a wait, the first action for a given context and
// key is kept and later ones for the same pair are dropped.
void WhenNotWaiting(QObject* context, const QString& key, std::function<void()> action) {
    if (!waiting) {
        action();
        return;
    }
    for (const Deferred& d : deferred) {
        if (d.context == context && d.key == key) return;
    }
    deferred.push_back({context, key, std::move(action)});
}

// Null while no wait window is shown.
QWidget* WaitWindow() { return window.data(); }
