// velunor-updater-walk.exe: velunor-updater.exe with a WalkDriver pressing its buttons, for
// the walks under wine (built with the tests only).
//
//   velunor-updater-walk SCRIPT SHOT-FOLDER [STEP-TIMEOUT-SECONDS [OPTION...]]
//
// The options after the time-out are the program's own (--port, --log, --capture, ...).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WalkDriver.h"
#include "win/DesktopWizard.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: velunor-updater-walk SCRIPT SHOT-FOLDER [STEP-TIMEOUT-SECONDS [OPTION...]]\n",
               stderr);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "velunor-updater-walk: cannot read %s\n", argv[1]);
    return 2;
  }
  std::ostringstream text;
  text << file.rdbuf();
  const unsigned timeoutSeconds = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 60;
  const velunor::win::WinParseResult parsed = velunor::win::ParseWinOptions(
      argc > 4 ? std::vector<std::string>(argv + 4, argv + argc) : std::vector<std::string>());
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "velunor-updater-walk: %s\n", parsed.error.c_str());
    return 2;
  }
  velunor::win::WalkDriver driver(velunor::win::ParseWalkScript(text.str()), argv[2],
                                  timeoutSeconds * 1000);
  return velunor::win::RunDesktopWizard(parsed.options, [&driver](velunor::win::WinApp&) { driver.Start(); });
}
