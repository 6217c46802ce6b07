#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class Interaction;

// An error of a lower layer that ends the action which caused it: the HTTP
// client's and the local store's errors derive from it. Its text can be shown
// to a person as it stands.
class ActionError : public std::runtime_error {
public:
    explicit ActionError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& Text() const noexcept { return text_; }

private:
    QString text_;
};

// Runs an action of a person: an ActionError (or any other exception) shows
// its text in an error box and ends the action. Nothing escapes into Qt's
// event loop.
void RunGuarded(Interaction& interaction, const std::function<void()>& action);
// Runs every step even when one of them throws (one failed request never
// skips the next); the first error is thrown again after the last step.
void RunEach(std::initializer_list<std::function<void()>> steps);
// Runs a refresh driven by a timer: an error counts as no answer.
void RunQuietly(const std::function<void()>& action);
