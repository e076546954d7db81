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

CommonParseResult ParseCommonOptions(const std::vector<std::string>& arguments) {
  CommonParseResult result;
  result.error = ParseCommandLine(arguments, WithCommonOptions(result.options));
  if (result.error.empty() && result.options.port) result.error = PortNameUsageError(*result.options.port);
  return result;
}

std::string CapturePath(const CommonOptions& options, const char* captureVariable) {
  if (options.capture) return *options.capture;
  return captureVariable != nullptr ? captureVariable : "";
}

}  // namespace velunor
