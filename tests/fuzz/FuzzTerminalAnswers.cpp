// Fuzz target: the terminal wizard's reading of typed answers. The input: one byte that
// picks the questions' buttons, then the text typed (answer lines). Properties: every box
// ends with one of its own buttons, at the end of input with its safe one; the open-file
// question gives a path only when one was typed, with no line end in it; nothing waits
// past the end of input.

#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "cli/TerminalDesktop.h"
#include "core/MessageBoxAnswers.h"

using namespace velunor;

namespace {

constexpr MbButtons kButtonSets[] = {MbButtons::Ok, MbButtons::OkCancel, MbButtons::YesNo,
                                     MbButtons::YesNoCancel, MbButtons::AbortRetryIgnore};

FUZZ_UNTRACED bool IsOneOf(MbButtons buttons, int result) {
  for (const BoxButton& button : ButtonsOf(buttons)) {
    if (button.result == result) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const std::uint8_t choice = input.Byte();
  const std::span<const std::uint8_t> typed = input.Rest();
  std::istringstream in(std::string(typed.begin(), typed.end()));
  std::ostringstream out;
  cli::TerminalDesktop desktop(in, out, (choice & 0x80) != 0);

  for (int question = 0; question < 8; ++question) {
    MessageBoxRequest request;
    request.text = "Question\r\nline two";
    request.caption = "Velunor";
    request.buttons = kButtonSets[(choice + question) % 5];
    request.icon = static_cast<MbIcon>((choice >> 3) % 5);
    const bool endedBefore = in.eof();
    const int answer = desktop.MessageBox(request);
    FUZZ_CHECK(IsOneOf(request.buttons, answer));
    if (endedBefore && ButtonsOf(request.buttons).size() > 1) {
      FUZZ_CHECK(answer == SafeAnswer(request));
    }
  }
  OpenFileRequest request;
  request.title = "Open";
  request.defaultExtension = (choice & 0x40) != 0 ? "cod" : "";
  const OpenFileResult file = desktop.OpenFile(request);
  if (file.chosen) {
    FUZZ_CHECK(!file.path.empty());
    FUZZ_CHECK(file.path.find('\n') == std::string::npos);
  }
  const auto answer = desktop.ReadAnswer("? ");
  if (answer) FUZZ_CHECK(answer->find('\n') == std::string::npos);
  return 0;
}
