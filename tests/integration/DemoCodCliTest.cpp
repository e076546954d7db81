// velunor-demo-cod's command line, run as a script runs it: help and version are printed
// and write no file, an unknown option is wrong usage, and the one argument that is no
// option names the file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Programs.h"
#include "TempDir.h"

#if defined(VELUNOR_DEMO_COD_PATH)

namespace velunor {
namespace {

TEST(DemoCodCli, OptionsAndTheFileWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
    std::string outputBegins;
    std::string fileWritten;   // "" when none may be
  };
  const Case cases[] = {
      {"--help", {"--help"}, 0, "Usage: velunor-demo-cod [OPTION]... OUT.COD\n", ""},
      {"-h", {"-h"}, 0, "Usage: velunor-demo-cod [OPTION]... OUT.COD\n", ""},
      {"--help after a file name", {"out.cod", "--help"}, 0, "Usage: ", ""},
      {"--version", {"--version"}, 0, "velunor-demo-cod 4.", ""},
      {"an unknown option", {"--bogus", "out.cod"}, 2, "velunor-demo-cod: unknown option --bogus\n", ""},
      {"a short unknown option", {"-x"}, 2, "velunor-demo-cod: unknown option -x\n", ""},
      {"no file", {"--size", "100"}, 2, "velunor-demo-cod: no output file\n", ""},
      {"two files", {"a.cod", "b.cod"}, 2, "velunor-demo-cod: one output file only", ""},
      {"options after the file", {"out.cod", "--size", "100"}, 0, "", "out.cod"},
      {"options before the file", {"--size", "100", "out.cod"}, 0, "", "out.cod"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
      arguments.push_back(argument.ends_with(".cod") ? dir.File(argument) : argument);
    }
    const test::ProgramResult run = test::RunProgram(VELUNOR_DEMO_COD_PATH, arguments, {}, "", 30);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.output;
    EXPECT_EQ(run.output.substr(0, c.outputBegins.size()), c.outputBegins) << run.output;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, c.fileWritten.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fileWritten});
    if (!c.fileWritten.empty()) {
      EXPECT_EQ(std::filesystem::file_size(dir.File(c.fileWritten)), 100u);
    }
  }
}

}  // namespace
}  // namespace velunor

#endif
