#include "app/CommandLine.h"

namespace velunor {

std::string ParseCommandLine(const std::vector<std::string>& arguments,
                             std::span<const CommandLineOption> options) {
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const CommandLineOption* match = nullptr;
    for (const CommandLineOption& option : options) {
      const bool named = option.value != nullptr ? name == option.name : argument == option.name;
      if (named || (option.alias != nullptr && argument == option.alias)) match = &option;
    }
    if (match == nullptr) return "unknown argument: " + argument;
    if (match->value == nullptr) {
      *match->flag = true;
    } else if (equals != std::string::npos) {
      *match->value = argument.substr(equals + 1);
    } else if (k + 1 < arguments.size()) {
      *match->value = arguments[++k];
    } else {
      return "option " + name + " needs a value";
    }
  }
  return {};
}

}  // namespace velunor
