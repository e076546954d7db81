#include "app/CommonOptions.h"

#include "core/NetworkPortName.h"

namespace velunor {

std::vector<CommandLineOption> WithCommonOptions(CommonOptions& options,
                                                 std::span<const CommandLineOption> own) {
  std::vector<CommandLineOption> table = {
      {"--port", &options.port, nullptr, "-p"},
      {"--capture", &options.capture},
      {"--log", nullptr, &options.run.logToFile},
      {"--production", nullptr, &options.run.productionMode},
      {.name = "--keep-settings", .unset = &options.run.overwriteSettings},
      {.name = "--no-retry", .unset = &options.run.repeatExchanges},
      {"--attempts", &options.attempts},
      {"--lang", &options.language},
      {"--quiet", nullptr, &options.quiet, "-q"},
      {"--verbose", nullptr, &options.verbose, "-v"},
      {"--version", nullptr, &options.version},
      {"--help", nullptr, &options.help, "-h"},
  };
  table.insert(table.end(), own.begin(), own.end());
  return table;
}

std::string PortNameUsageError(const std::string& name) {
  if (!IsNetworkPortName(name)) return {};
  NetworkPortAddress address;
  std::string problem;
  if (ParseNetworkPortName(name, address, problem)) return {};
  return "--port " + name + ": " + problem;
}

int ParseWriteAttempts(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return 0;
  const std::size_t end = text.find_last_not_of(' ');
  if (end - begin > 1) return 0;
  int value = 0;
  for (std::size_t k = begin; k <= end; ++k) {
    if (text[k] < '0' || text[k] > '9') return 0;
    value = value * 10 + (text[k] - '0');
  }
  return value >= 1 && value <= kMostWriteAttempts ? value : 0;
}

int WriteAttemptsOption(const CommonOptions& options) {
  return options.attempts ? ParseWriteAttempts(*options.attempts) : 0;
}

std::string TakeCommonValues(CommonOptions& options) {
  if (options.attempts && WriteAttemptsOption(options) == 0) {
    return "--attempts needs a number from 1 to " + std::to_string(kMostWriteAttempts);
  }
  if (options.attempts) options.run.writeAttempts = WriteAttemptsOption(options);
  if (options.language) {
    options.run.language = ParseLanguage(*options.language);
    if (!options.run.language) return "--lang needs en or de";
  }
  return {};
}

CommonParseResult ParseCommonOptions(const std::vector<std::string>& arguments) {
  CommonParseResult result;
  result.error = ParseCommandLine(arguments, WithCommonOptions(result.options));
  if (result.error.empty()) result.error = TakeCommonValues(result.options);
  if (result.error.empty() && result.options.port) result.error = PortNameUsageError(*result.options.port);
  return result;
}

std::string CapturePath(const CommonOptions& options, const char* captureVariable) {
  if (options.capture) return *options.capture;
  return captureVariable != nullptr ? captureVariable : "";
}

}  // namespace velunor
