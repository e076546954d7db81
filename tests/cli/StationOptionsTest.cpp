// The station's command line: every --port is kept in order, and what a station cannot do
// (or what needs a station), or a network port name that can never open, is wrong usage
// before anything starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace velunor::cli {
namespace {

TEST(StationOptions, EveryPortInOrder) {
  const CliParseResult parsed =
      ParseCliOptions({"--station", "--port", "/dev/ttyUSB0", "-p", "socket://bench:4001",
                       "--port=/dev/ttyUSB1", "--production", "--serials", "10-20"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.ports,
            (std::vector<std::string>{"/dev/ttyUSB0", "socket://bench:4001", "/dev/ttyUSB1"}));
  EXPECT_EQ(parsed.options.port, "/dev/ttyUSB1");
  EXPECT_EQ(parsed.options.serials, "10-20");
}

// Without --station a repeated --port is an option given again: the last one is the port,
// as scripts that put their own --port after a default one expect.
TEST(StationOptions, OneRunTakesTheLastPort) {
  const CliParseResult parsed = ParseCliOptions({"--port", "/dev/ttyS0", "-p", "/dev/ttyUSB3"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.station);
  EXPECT_EQ(parsed.options.port, "/dev/ttyUSB3");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* error;   // the beginning of the usage error
};

TEST(StationOptions, WrongUsage) {
  const UsageCase cases[] = {
      {"no port", {"--station"}, "--station needs one --port"},
      {"serials without production", {"--station", "-p", "a", "--serials", "1-3"}, "--serials needs --station and --production"},
      {"serials without station", {"--production", "-p", "a", "--serials", "1-3"}, "--serials needs --station"},
      {"one serial for all", {"--station", "-p", "a", "--serial", "5"}, "--station takes --serials"},
      {"a download", {"--station", "-p", "a", "--download"}, "--station updates"},
      {"a network port without its port", {"--station", "-p", "a", "-p", "rfc2217://bench"}, "--port rfc2217://bench: "},
      {"port 0", {"-p", "socket://127.0.0.1:0"}, "--port socket://127.0.0.1:0: "},
      {"a port above 65535", {"-p", "rfc2217://127.0.0.1:65536"}, "--port rfc2217://127.0.0.1:65536: "},
      {"a port that is no number", {"--port=socket://[::1]:40x1"}, "--port socket://[::1]:40x1: "},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseCliOptions(c.arguments).error.rfind(c.error, 0), 0u) << ParseCliOptions(c.arguments).error;
  }
}

}  // namespace
}  // namespace velunor::cli
