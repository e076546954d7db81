#include "image/CodFile.h"

#include <algorithm>

#include "core/Session.h"
#include "image/Patterns.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"

namespace velunor {

namespace {

constexpr const char* kCannotOpenFormat = "Can not open: %s ";
constexpr const char* kReadErrorFormat = "Error code: %d";
constexpr const char* kModifiedFormat = "%d.%d.%d  %d:%d GMT";
constexpr const char* kSizeRefusedFormat = "%s has %lld bytes; a COD file holds 1 to %d bytes";
constexpr std::uint32_t kLoadPauseMs = 250;

// Every loop over the image takes its limit from here. Clamping to the buffer's real size keeps a
// count that does not fit the buffer from leading a search or the checksum outside it.
int SearchSize(const SessionState& state) {
  return std::clamp<int>(state.image.codByteCount, 0, static_cast<int>(state.image.ProgramImage.size()));
}

// The level-0 event of a COD file whose size is refused.
void RefuseSize(Session& session, long long size) {
  LogEvent(session, EV_ERROR, "COD File Refused",
           Format(kSizeRefusedFormat, session.state.image.codFilePath.c_str(), size, kMaxCodFileSize));
}

}  // namespace

int FindInImage(const SessionState& state, std::span<const std::uint8_t> pattern) {
  return FindInProgram(state.image.ProgramImage.data(), SearchSize(state), pattern.data(),
                       static_cast<int>(pattern.size()));
}

// The bytes 0x01 0x2C give 300. The result is unsigned, so a stored -2 comes back as 65534. An
// index whose word does not lie wholly in the buffer gives 0, which a caller cannot tell from a
// stored zero.
std::uint16_t ImageWord(const SessionState& state, int index) {
  if (index < 0 || static_cast<std::size_t>(index) + 1 >= state.image.ProgramImage.size()) return 0;
  return static_cast<std::uint16_t>(state.image.ProgramImage[index] << 8 | state.image.ProgramImage[index + 1]);
}

// Values from -32768 to 65535 fit the word; higher bits are dropped. A word that would not lie
// wholly in the buffer is not written, and the caller is not told.
void PutImageWord(SessionState& state, int index, std::int32_t value) {
  if (index < 0 || static_cast<std::size_t>(index) + 1 >= state.image.ProgramImage.size()) return;
  state.image.ProgramImage[index] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  state.image.ProgramImage[index + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

void AppendChange(SessionState& state, std::string_view line) {
  // Taking the minimum keeps the unsigned subtraction below from wrapping round if the list is
  // already longer than the capacity. A line that does not fit is cut at the limit, not left out.
  const std::size_t used = std::min(state.image.ChangeList.size(), kChangeListCapacity);
  state.image.ChangeList.append(line.substr(0, kChangeListCapacity - used));
}

bool LoadCodFile(Session& session) {
  SessionState& state = session.state;
  if (state.image.ProgramImage.size() < kProgramImageSize) state.image.ProgramImage.resize(kProgramImageSize);

  LogEvent(session, EV_INFO, key::kReportHeader3, kCodModificationsTitle);
  LogEvent(session, EV_INFO, key::kMessage, "Reading COD file...");
  LogEvent(session, EV_INFO, key::kReportComment, "Original COD File");
  LogEvent(session, EV_INFO, "@@Original File", state.image.codFilePath);
  session.clock.Sleep(kLoadPauseMs);

  const std::unique_ptr<InputFile> file = session.files.OpenToRead(state.image.codFilePath);
  if (!file) {
    LogEvent(session, EV_ERROR, "CreateFile", Format(kCannotOpenFormat, state.image.codFilePath.c_str()));
    return false;
  }

  const long long size = file->Size();
  if (size < 1 || size > kMaxCodFileSize) {
    RefuseSize(session, size);
    return false;
  }
  const int n = static_cast<int>(size);

  LogEvent(session, EV_RECEIVE, key::kReportTag, "<!--");
  LogEvent(session, EV_RECEIVE, "@COD file size", kNoText, n);
  LogEvent(session, EV_RECEIVE, key::kReportTag, "-->");

  const UtcTime modified = UtcFromTimeT(file->ModifiedTime());
  LogEvent(session, EV_INFO, "@. Modified ",
           Format(kModifiedFormat, modified.day, modified.month, modified.year, modified.hour,
                  modified.minute));

  // The file may shrink between opening and reading; what was read is what counts.
  int count = 0;
  while (count < n) {
    int error = 0;
    const std::span<std::uint8_t> rest(state.image.ProgramImage.data() + 3 + count,
                                       static_cast<std::size_t>(n - count));
    const long long got = file->Read(rest, error);
    if (got < 0) {
      LogEvent(session, EV_ERROR, "ReadFile Error", Format(kReadErrorFormat, error));
      return false;
    }
    if (got == 0) break;
    count += static_cast<int>(got);
  }
  if (count < 1) {
    RefuseSize(session, 0);
    return false;
  }

  state.image.codByteCount = count;
  LogEvent(session, EV_INFO, "Read COD File", kNoText, count);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 1);

  state.image.ProgramImage[0] = kHostPlc.imageHead[0];
  state.image.ProgramImage[1] = kHostPlc.imageHead[1];
  PutImageWord(state, 2, count - 1);
  state.image.ChangeList.clear();
  state.image.transferHint = false;
  state.image.replaced.clear();
  return true;
}

int FindDmWord(Session& session, int dm) {
  const SessionState& state = session.state;
  return FindDmWordIn(state.image.ProgramImage.data(), SearchSize(state), dm);
}

// The result is the image index of the match, not the offset that is logged. A match at image
// index 50 logs 48, and its word lies at image indices 51 and 52.
int LocateDmWord(Session& session, int dm) {
  LogEvent(session, EV_INFO, "Look for DM", kNoText, dm);
  const int i = FindDmWord(session, dm);
  LogEvent(session, EV_INFO, "DM Position is", kNoText, i - 2);
  return i;
}

void SealImage(Session& session) {
  SessionState& state = session.state;
  LogEvent(session, EV_INFO, key::kMessage, "Calculating checksum");
  session.desktop().RepaintMainWindow();

  const int n = SearchSize(state);
  std::uint32_t sum = 0;
  // For 300 file bytes this adds indices 4 to 302, the 299 program bytes, and the sum goes to 303
  // and 304. The frame head is not part of it. The log shows the full sum, the image takes its low
  // 16 bits.
  for (int index = 4; index <= n + 2; ++index) sum += state.image.ProgramImage[index];

  LogEvent(session, EV_INFO, key::kReportTag, "<br>");
  LogEvent(session, EV_RECEIVE, key::kReportTag, "<!--");
  LogEvent(session, EV_DETAIL, "@Checksum", kNoText, static_cast<std::int32_t>(sum));
  LogEvent(session, EV_RECEIVE, key::kReportTag, "-->");

  PutImageWord(state, n + 3, static_cast<std::int32_t>(sum & 0xFFFF));
}

bool CompareWithReadBack(Session& session) {
  const SessionState& state = session.state;
  const int n = SearchSize(state);
  // Only a whole read-back of this preparation is a program to compare with.
  if (!state.link.readBackWhole) return false;
  if (n < 1 || static_cast<std::size_t>(n) + 5 >= state.link.ReadBackBuffer.size() ||
      static_cast<std::size_t>(n) + 4 >= state.image.ProgramImage.size()) {
    return false;
  }
  for (int j = 1; j <= n + 4; ++j) {
    if (state.image.ProgramImage[j] != state.link.ReadBackBuffer[j + 1]) return false;
  }
  LogEvent(session, EV_INFO, "@Compare result", "New PLC program is identical to old");
  return true;
}

}  // namespace velunor
