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
      const bool takesValue = option.value != nullptr || option.values != nullptr;
      const bool named = takesValue ? name == option.name : argument == option.name;
      if (named || (option.alias != nullptr && argument == option.alias)) match = &option;
    }
    if (match == nullptr) return "unknown argument: " + argument;
    auto store = [match](const std::string& value) {
      if (match->flag != nullptr) *match->flag = true;
      if (match->values != nullptr) {
        match->values->push_back(value);
      } else {
        *match->value = value;
      }
    };
    const bool valueFollows = k + 1 < arguments.size() &&
                              (arguments[k + 1] == "-" || arguments[k + 1].rfind('-', 0) != 0);
    if (match->value == nullptr && match->values == nullptr) {
      if (match->flag != nullptr) *match->flag = true;
      if (match->unset != nullptr) *match->unset = false;
    } else if (equals != std::string::npos) {
      store(argument.substr(equals + 1));
    } else if (match->valueOptional) {
      *match->flag = true;
      if (valueFollows) store(arguments[++k]);
    } else if (k + 1 < arguments.size()) {
      store(arguments[++k]);
    } else {
      return "option " + name + " needs a value";
    }
  }
  return {};
}

}  // namespace velunor
