#include "plc/ProgramReadBack.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Session.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "plc/BlockProtocol.h"
#include "plc/SerialLink.h"

namespace velunor {

namespace {

constexpr int kAnswerCapacity = 20000;
constexpr std::uint32_t kCommandPauseMs = 1000;
constexpr std::uint8_t kCodLeadingByte = 0x02;
// The read-back answer frames the program with 6 bytes: two leading, 01, the length, the sum.

struct Command {
  std::array<std::uint8_t, 2> bytes;
  int length;
};

// The eight commands of a read-back; the answer to the last one is the program.
constexpr std::array<Command, 8> kReadBackCommands = {{
    {{0x53, 0x01}, 2},
    {{0x04, 0x00}, 1},
    {{0x01, 0x00}, 1},
    {{0x03, 0x00}, 1},
    {{0x04, 0x00}, 1},
    {{0x36, 0x00}, 1},
    {{0x02, 0x00}, 1},
    {{0x32, 0x01}, 2},
}};

// The COD file of an answer of n bytes: 02 and the answer's bytes 5 .. n-3.
std::string CodFileOf(const std::vector<std::uint8_t>& answer, int n) {
  std::string bytes;
  if (n <= kReadBackFrameBytes) return bytes;
  bytes.reserve(static_cast<std::size_t>(n - kReadBackFrameBytes));
  bytes.push_back(static_cast<char>(kCodLeadingByte));
  for (int k = 5; k <= n - 3; ++k) bytes.push_back(static_cast<char>(answer[k]));
  return bytes;
}

// "No program received from the PLC!" (or another reason), the separator, "<path> was not
// changed."
std::string NotChangedText(const char* reason, const std::string& path, const char* separator) {
  return std::string(reason) + separator + path + " was not changed.";
}

// The level-0 event and the warning box of a download that leaves data.upd as it was.
void TellNotChanged(Session& session, const char* reason, const std::string& path) {
  LogEvent(session, EV_ERROR, "Download", NotChangedText(reason, path, " "));
  session.desktop().MessageBox({NotChangedText(reason, path, "\n"), kAppTitle, MbButtons::Ok,
                                MbIcon::Warning, MbOwner::MainWindow});
}

}  // namespace

bool ReadBackAnswerWhole(std::span<const std::uint8_t> answer) {
  const std::size_t n = answer.size();
  if (n <= static_cast<std::size_t>(kReadBackFrameBytes)) return false;
  // Two leading bytes, 01, the length field, `length` program bytes, the sum.
  const std::size_t length = static_cast<std::size_t>(answer[3] << 8 | answer[4]);
  if (5 + length + 2 != n) return false;
  unsigned sum = 0;
  for (std::size_t k = 5; k < n - 2; ++k) sum += answer[k];
  return (sum & 0xFFFFu) == static_cast<unsigned>(answer[n - 2] << 8 | answer[n - 1]);
}

bool DownloadProgram(Session& session) {
  SessionState& state = session.state;
  state.errorCount = 0;
  state.warningCount = 0;
  LogEvent(session, EV_INFO, key::kMessage,
           state.readingStep ? "Step 1/2. Reading PLC program..." : "Download in progress...");
  LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 0);

  ClosePort(session);
  state.portHandle = PLCOpenComport(session);
  if (!state.portHandle) return false;

  std::vector<std::uint8_t> answer(kAnswerCapacity, 0);
  int n = 0;
  for (std::size_t c = 0; c < kReadBackCommands.size(); ++c) {
    const Command& command = kReadBackCommands[c];
    n = PLCSession(session, state.portHandle.get(), command.bytes.data(), command.length,
                   answer.data(), kAnswerCapacity);
    if (c + 1 == kReadBackCommands.size()) break;
    LogEvent(session, EV_INFO, kBlockResultKey,
             std::span<const std::uint8_t>(answer.data(), static_cast<std::size_t>(n)));
    if (c == 0) {
      BreakPulse(session, state.portHandle.get(), 100, 250, 100);
    } else {
      session.clock.Sleep(kCommandPauseMs);
    }
  }

  if (state.ReadBackBuffer.size() < kReadBackBufferSize) {
    state.ReadBackBuffer.resize(kReadBackBufferSize);
  }
  std::copy_n(answer.begin(), n, state.ReadBackBuffer.begin());
  state.readBackLength = static_cast<std::size_t>(n);
  if (state.readingStep) return false;

  // An empty, cut or damaged answer in place of the previous download would lose that
  // program, and "complete" would be untrue.
  const std::string path = session.RootFile("data.upd");
  if (n <= kReadBackFrameBytes) {
    TellNotChanged(session, kNothingReceivedText, path);
    return false;
  }
  if (!ReadBackAnswerWhole(std::span<const std::uint8_t>(answer.data(), static_cast<std::size_t>(n)))) {
    TellNotChanged(session, kDamagedProgramText, path);
    return false;
  }
  const std::string bytes = CodFileOf(answer, n);
  session.files.EnsureFolder(session.platform.rootFolder);
  if (!session.files.ReplaceFile(path, bytes)) {
    LogEvent(session, EV_ERROR, "CreateFile", "INVALID_HANDLE_VALUE");
    TellNotChanged(session, kWriteFailedText, path);
    return false;
  }
  LogEvent(session, EV_INFO, "Writing COD file", kNoText, n - kReadBackFrameBytes);
  session.desktop().MessageBox({std::string(kOperationCompleteText) + "\n" + path + kWrittenText,
                                kAppTitle, MbButtons::Ok, MbIcon::Information, MbOwner::MainWindow});
  LogEvent(session, EV_INFO, key::kMessage, "Download complete");
  return true;
}

}  // namespace velunor
