// src/app/CommandLine.h
//
// The one way the programs read their command lines: "--name VALUE" or "--name=VALUE" for
// an option that takes a value, "--name" for a flag, and an option whose value may be left
// out, or given several times. Each program lists its options and
// where each goes; parsing never exits, and wrong usage comes back as an error text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velunor {

struct CommandLineOption {
  const char* name;                          // "--port"; a flag may have a second spelling
  std::optional<std::string>* value = nullptr;   // the option takes a value
  bool* flag = nullptr;                          // else it sets this
  const char* alias = nullptr;                   // "-h" for "--help"
  // With both value and flag: "--name" alone sets the flag, "--name=VALUE" the value, and so
  // does "--name VALUE" when VALUE is "-" or does not begin with '-' ("--download FILE").
  bool valueOptional = false;
  std::vector<std::string>* values = nullptr;    // else a repeatable option: each value added
  bool* unset = nullptr;                         // a flag that turns this off (--no-retry)
};

// Empty when every argument is one of `options`, else what is wrong with the first one.
std::string ParseCommandLine(const std::vector<std::string>& arguments,
                             std::span<const CommandLineOption> options);

}  // namespace velunor
