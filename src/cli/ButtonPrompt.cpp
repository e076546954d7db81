#include "cli/ButtonPrompt.h"

namespace velunor::cli {

std::string ButtonPrompt(std::span<const BoxButton> buttons) {
  std::string prompt = "Answer";
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    prompt += k == 0 ? " (" : ", ";
    prompt += buttons[k].word;
  }
  return prompt + "): ";
}

std::optional<int> ChosenButton(std::span<const BoxButton> buttons, const std::string& word) {
  if (word.empty()) return std::nullopt;
  for (const BoxButton& button : buttons) {
    if (word == button.word || (word.size() == 1 && word[0] == button.word[0])) return button.result;
  }
  return std::nullopt;
}

}  // namespace velunor::cli
