/*
 * Three wrappers decide how an action's exceptions end: shown to the person, collected across
 * steps, or swallowed.
 */
#include "platform/ActionError.h"

#include "platform/Interaction.h"
#include "platform/Waiting.h"

void RunGuarded(Interaction& interaction, const std::function<void()>& action) {
    try {
        action();
    } catch (const WaitCancelled&) {
        // The person cancelled the wait: nothing to tell them.
    } catch (const ActionError& e) {
        // ActionError is caught before std::exception so that its QString text is shown; other
        // exceptions show what() decoded as UTF-8.
        interaction.Error(e.Text());
    } catch (const std::exception& e) {
        interaction.Error(QString::fromUtf8(e.what()));
    }
}

void RunEach(std::initializer_list<std::function<void()>> steps) {
    std::exception_ptr first;
    for (const auto& step : steps) {
        try {
            step();
        } catch (const WaitCancelled&) {
            throw;  // a cancel ends the whole sequence
        } catch (const std::exception&) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

// Exceptions that do not derive from std::exception still propagate.
void RunQuietly(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception&) {
    }
}
