// velunor-updater-walk.exe: velunor-updater.exe with a WalkDriver pressing its buttons, for
// the walks under wine (built with the tests only).
//
//   velunor-updater-walk SCRIPT SHOT-FOLDER [STEP-TIMEOUT-SECONDS]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "WalkDriver.h"
#include "win/DesktopWizard.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: velunor-updater-walk SCRIPT SHOT-FOLDER [STEP-TIMEOUT-SECONDS]\n", stderr);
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
  velunor::win::WalkDriver driver(velunor::win::ParseWalkScript(text.str()), argv[2],
                                  timeoutSeconds * 1000);
  return velunor::win::RunDesktopWizard({}, [&driver](velunor::win::WinApp&) { driver.Start(); });
}
