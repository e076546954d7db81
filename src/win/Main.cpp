// velunor-updater.exe: the desktop wizard on Win32, on the same core as the other front ends.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/Version.h"
#include "win/WinApp.h"

namespace {

// "--version" writes to the console the program was started from.
bool PrintVersionIfAsked(const char* commandLine) {
  if (commandLine == nullptr || std::strstr(commandLine, "--version") == nullptr) return false;
  AttachConsole(ATTACH_PARENT_PROCESS);
  const std::string text = "velunor-updater " + velunor::GetVersionString() + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (PrintVersionIfAsked(commandLine)) return 0;
  return velunor::win::RunDesktopWizard(nullptr);
}
