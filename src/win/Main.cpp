// velunor-updater.exe: the desktop wizard on Win32, on the same core as the other front ends.
// The command line (the options every program shares), then the wizard's message loop.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Catalog.h"
#include "core/SessionState.h"
#include "core/TypedText.h"
#include "core/Version.h"
#include "platform/NativePlatform.h"
#include "platform/win32/Win32Console.h"
#include "win/DesktopWizard.h"
#include "win/WinOptions.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace velunor::win;
  const WinParseResult parsed = ParseWinOptions(velunor::CommandLineArguments());
  if (!parsed.error.empty()) {
    MessageBoxA(nullptr, WinUsageErrorText(parsed.error).c_str(), velunor::kAppTitle,
                MB_OK | MB_ICONERROR);
    return 2;
  }
  if (parsed.options.help) {
    // The help in --lang's language, else the user's display language.
    const velunor::Language language = parsed.options.run.language.value_or(velunor::NativeSystemLanguage());
    WriteToParentConsole(velunor::TextToUtf8(velunor::ShownText(language, WinHelpText())));
    return 0;
  }
  if (parsed.options.version) {
    WriteToParentConsole("velunor-updater " + velunor::GetVersionString() + "\n");
    return 0;
  }
  return RunDesktopWizard(parsed.options, nullptr);
}
