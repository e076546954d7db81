// src/cli/ButtonPrompt.h
//
// A message box's buttons as the terminal asks for them: the prompt that names their words
// ("Answer (yes, no): "), and the button a typed word chooses, by its word or its first
// letter. The terminal wizard and the station's questions both ask this way.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/MessageBoxAnswers.h"

namespace velunor::cli {

std::string ButtonPrompt(std::span<const BoxButton> buttons);

// The result of the button `word` names (already trimmed and in lower case); none when it
// names none.
std::optional<int> ChosenButton(std::span<const BoxButton> buttons, const std::string& word);

}  // namespace velunor::cli
