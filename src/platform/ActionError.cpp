#include "platform/ActionError.h"

#include "platform/Interaction.h"

void RunGuarded(Interaction& interaction, const std::function<void()>& action) {
    try {
        action();
    } catch (const ActionError& e) {
        interaction.Error(e.Text());
    }
}

void RunQuietly(const std::function<void()>& action) {
    try {
        action();
    } catch (const ActionError&) {
    }
}
