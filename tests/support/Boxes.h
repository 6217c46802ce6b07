#pragma once

#include "platform/Interaction.h"

#include <vector>

// The texts of the boxes a scripted person was shown, in order.
inline std::vector<QString> BoxTextsOf(const ScriptedInteraction& ui) {
    std::vector<QString> texts;
    for (const auto& box : ui.boxes) texts.push_back(box.text);
    return texts;
}
