#include "app/Verify.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "app/ExitStatus.h"
#include "app/RunRecord.h"
#include "core/FileStore.h"
#include "core/Session.h"
#include "core/TypedText.h"
#include "image/CodFile.h"
#include "image/Patterns.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "plc/BlockProtocol.h"
#include "plc/ProgramReadBack.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"
#include "update/IdentifyPlc.h"
#include "update/RunOutcome.h"

namespace velunor {

namespace {

// Further ranges are counted in the report but not listed.
constexpr std::size_t kShownRanges = 20;

// A COD file's bytes: the leading byte, then the program.
using CodBytes = std::vector<std::uint8_t>;

bool ReadCodFile(Session& session, const std::string& path, CodBytes& bytes) {
  const auto file = session.files.OpenToRead(path);
  if (!file || file->Size() <= 0 || file->Size() > kMaxCodFileSize) return false;
  return ReadWhole(*file, bytes);
}

// The read-back answer as a COD file: 02 and the answer's bytes 5 .. n-3.
CodBytes PlcCodBytes(const SessionState& state) {
  CodBytes bytes = {0x02};
  const int n = static_cast<int>(state.link.readBackLength);
  // With n = 10 the bytes 5, 6 and 7 are taken, leaving out the last two of the answer. Below n =
  // 8 the loop does not run and just the leading 02 remains.
  for (int k = 5; k <= n - 3; ++k) bytes.push_back(state.link.ReadBackBuffer[k]);
  return bytes;
}

// The COD file's program behind the frame head, as the update searches it: a match begins
// in the program bytes and ends before image index N (N = the file's size), so the last
// three program bytes lie outside the search, as they do in the update.
std::vector<std::uint8_t> SearchImage(const CodBytes& cod) {
  const std::size_t count = cod.empty() ? 0 : cod.size() - 1;
  std::vector<std::uint8_t> image(count + kFirstProgramIndex, 0);
  const auto head = ImageHead(count);
  std::copy(head.begin(), head.end(), image.begin());
  if (!cod.empty()) std::copy(cod.begin() + 1, cod.end(), image.begin() + kFirstProgramIndex);
  return image;
}

// A file of 101 bytes has 100 program bytes at image indexes 4 to 103; the search size 101 ends it
// after index 100.
int SearchSize(const CodBytes& cod) { return static_cast<int>(cod.size()); }

// COD file offset of the word a pattern found in the program locates (its bytes 1 and 2);
// -1 when there is none.
int WordOffset(const CodBytes& cod, std::span<const std::uint8_t> pattern) {
  const std::vector<std::uint8_t> image = SearchImage(cod);
  const int found = FindInProgram(image.data(), SearchSize(cod), pattern.data(),
                                  static_cast<int>(pattern.size()));
  // The image has a four-byte head where the file has one leading byte, so an image index is three
  // above its file offset. A match at image index 100 has its word at 101, which is file offset
  // 98.
  return found < 0 ? -1 : found - 2;
}

// Reads a word high byte first: 12 34 (hex) gives 4660. The result -1 means that the word does not
// lie wholly behind the leading byte and inside the file; it cannot be mistaken for a value, as
// those run from 0 to 65535.
int WordAt(const CodBytes& cod, int offset) {
  if (offset < 1 || static_cast<std::size_t>(offset) + 1 >= cod.size()) return -1;
  return cod[offset] << 8 | cod[offset + 1];
}

// The places the updater patches, as the file holds them.
std::vector<PerUnitWord> PerUnitPlaces(const CodBytes& file) {
  std::vector<PerUnitWord> words;
  // Drops a place that was not found or lies beyond the file's end, so each listed word has a
  // valid file value. The PLC's value starts as -1 until Compare fills it in.
  auto add = [&](std::string name, int offset) {
    if (offset >= 1 && WordAt(file, offset) >= 0) words.push_back({std::move(name), offset, -1, WordAt(file, offset)});
  };
  // The patterns are tried in their order and the first match wins, so the serial number is listed
  // once at most.
  for (const auto& pattern : kSerialPatterns) {
    const int offset = WordOffset(file, pattern);
    if (offset >= 0) {
      add("serial number", offset);
      break;
    }
  }
  const std::vector<std::uint8_t> image = SearchImage(file);
  for (const int dm : kCarriedDmNumbers) {
    const int found = FindDmWordIn(image.data(), SearchSize(file), dm);
    if (found >= 0) add("DM" + std::to_string(dm), found - 2);
  }
  add("relays 3000-3015", WordOffset(file, kRelay3000Pattern));
  add("relays 3100-3115", WordOffset(file, kRelay3100Pattern));
  // This word has a fixed offset and needs no search; a file too short to hold it leaves it out.
  add("T48", kT48CodOffset);
  return words;
}

std::string RangeText(const ByteRange& range) {
  const int count = range.last - range.first + 1;
  return Format("%d-%d (%d byte%s)", range.first, range.last, count, count == 1 ? "" : "s");
}

// Fills the per-unit words, the differing ranges and the verdict. The places are located in the
// file alone and the PLC's words are read at the same offsets, so a PLC program of another layout
// shows whatever stands there, or -1 past its end.
void Compare(const CodBytes& plc, const CodBytes& file, VerifyResult& result) {
  result.perUnit = PerUnitPlaces(file);
  std::set<int> unitBytes;
  for (PerUnitWord& word : result.perUnit) {
    word.plcValue = WordAt(plc, word.offset);
    unitBytes.insert(word.offset);
    unitBytes.insert(word.offset + 1);
  }
  const std::size_t longest = std::max(plc.size(), file.size());
  for (std::size_t k = 1; k < longest; ++k) {
    const bool same = k < plc.size() && k < file.size() && plc[k] == file[k];
    // An offset that one side lacks counts as differing, while bytes of per-unit words are left to
    // the comparison of values below.
    if (same || unitBytes.count(static_cast<int>(k)) != 0) continue;
    const int offset = static_cast<int>(k);
    // Neighbouring offsets grow one range: differences at 10, 11 and 13 give 10-11 and 13-13. A
    // skipped per-unit byte also splits a range.
    if (!result.differing.empty() && result.differing.back().last == offset - 1) {
      result.differing.back().last = offset;
    } else {
      result.differing.push_back({offset, offset});
    }
  }
  const bool unitsSame = std::all_of(result.perUnit.begin(), result.perUnit.end(),
                                     [](const PerUnitWord& w) { return w.plcValue == w.fileValue; });
  // A program of another length is another program, whatever its per-unit words hold.
  if (!result.differing.empty() || plc.size() != file.size()) {
    // The size test is needed because the extra bytes of the longer program may all belong to
    // per-unit words, which leaves the list of ranges empty.
    result.verdict = VerifyVerdict::ProgramDiffers;
  } else {
    result.verdict = unitsSame ? VerifyVerdict::Identical : VerifyVerdict::PerUnitOnly;
  }
}

}  // namespace

const char* VerdictText(VerifyVerdict verdict) {
  switch (verdict) {
    case VerifyVerdict::Identical: return kIdenticalVerdict;
    case VerifyVerdict::PerUnitOnly: return kPerUnitVerdict;
    case VerifyVerdict::ProgramDiffers: return kDiffersVerdict;
    case VerifyVerdict::Unreadable: break;
  }
  return kUnreadableVerdict;
}

// The machine word for the same verdict, shared by the run record and VerifyExitStatus so that the
// two agree.
const char* VerdictWord(VerifyVerdict verdict) {
  switch (verdict) {
    case VerifyVerdict::Identical: return outcome::kIdentical;
    case VerifyVerdict::PerUnitOnly: return outcome::kPerUnitOnly;
    case VerifyVerdict::ProgramDiffers: return outcome::kProgramDiffers;
    case VerifyVerdict::Unreadable: break;
  }
  return outcome::kCannotBeRead;
}

namespace {

std::string ReportText(const Session& session, const std::string& codPath, const VerifyResult& r) {
  std::string text = "Verify " + codPath + " against the PLC on " + session.state.link.portName + "\n";
  text += std::string("Program: ") + VerdictText(r.verdict) + "\n";
  if (!r.differing.empty()) {
    text += "Differing bytes (COD file offsets):";
    for (std::size_t k = 0; k < r.differing.size() && k < kShownRanges; ++k) {
      text += (k == 0 ? " " : ", ") + RangeText(r.differing[k]);
    }
    // With 23 ranges the first 20 are listed, followed by "and 3 more".
    if (r.differing.size() > kShownRanges) {
      text += Format(" and %d more", static_cast<int>(r.differing.size() - kShownRanges));
    }
    text += "\n";
  }
  if (!r.perUnit.empty() && r.plcProgramBytes >= 0) {
    text += "Per-unit words (PLC / file):\n";
    for (const PerUnitWord& w : r.perUnit) {
      const std::string plc = w.plcValue < 0 ? "-" : std::to_string(w.plcValue);
      text += "  " + w.name + " at " + std::to_string(w.offset) + ": " + plc + " / " +
              std::to_string(w.fileValue) + (w.plcValue == w.fileValue ? "" : "  differs") + "\n";
    }
  }
  // A negative size means that this side was not read, and is shown as a dash.
  const auto size = [](int bytes) { return bytes < 0 ? std::string("-") : std::to_string(bytes); };
  text += "Sizes: PLC " + size(r.plcProgramBytes) + " program bytes, file " +
          size(r.fileProgramBytes) + " program bytes";
  return text;
}

}  // namespace

VerifyResult CompareProgramWithFile(Session& session, const std::string& codPath) {
  CodBytes file;
  if (!ReadCodFile(session, codPath, file)) {
    LogEvent(session, EV_ERROR, "Verify", "Cannot read " + codPath);
    file.clear();
  }
  return CompareProgramWithBytes(session, codPath, file);
}

VerifyResult CompareProgramWithBytes(Session& session, const std::string& codPath,
                                     std::span<const std::uint8_t> cod) {
  SessionState& state = session.state;
  state.link.readBackLength = 0;
  state.link.readBackWhole = false;
  VerifyResult result;
  const CodBytes file(cod.begin(), cod.end());
  if (!file.empty()) result.fileProgramBytes = static_cast<int>(file.size()) - 1;
  // Greeted as the preparation greets, without its serial number: nothing more is asked.
  IdentifyRoad road;
  road.readSerial = false;
  road.announce = false;
  const bool greeted = IdentifyPlc(session, road).end == IdentifyEnd::Greeted;
  const ReadBack read = greeted ? ReadProgramBack(session, state.link.portName, kVerifyReadingStatus)
                                : ReadBack::NoPort;
  // A verdict rests only on a program that came whole and sound; a cut or damaged one
  // cannot be read, however much of it matches.
  if (read == ReadBack::Whole && state.link.readBackWhole) {
    const CodBytes plc = PlcCodBytes(state);
    result.plcProgramBytes = static_cast<int>(plc.size()) - 1;
    if (result.fileProgramBytes >= 0) Compare(plc, file, result);
  } else if (read == ReadBack::Whole || read == ReadBack::Damaged) {
    LogEvent(session, EV_ERROR, "Verify", kDamagedReadBackText);
  }
  if (result.fileProgramBytes < 0 && result.plcProgramBytes >= 0) {
    result.verdict = VerifyVerdict::ProgramDiffers;
  }
  ClosePort(session);
  result.text = ReportText(session, codPath, result);
  // A line given up says why, with the delay it measured.
  if (LineGivenUp(session) && result.plcProgramBytes < 0) {
    result.text += state.link.lineLostText + ".\n";
    NoteRunCause(state, state.link.lineLostText);
  }
  return result;
}

VerifyResult VerifyProgram(Session& session, const std::string& portName,
                           const std::string& codPath) {
  SessionState& state = session.state;
  state.link.portName = FirstCharacters(portName, kPortNameCapacity);
  BeginRun(session);
  ClearRunReadings(state);
  state.image.codFilePath = codPath;
  LogEvent(session, EV_INFO, key::kMessage, "Verify " + codPath);

  VerifyResult result = CompareProgramWithFile(session, codPath);

  LogEvent(session, EV_INFO, key::kMessage, std::string("Verify: ") + VerdictText(result.verdict));
  for (const PerUnitWord& w : result.perUnit) {
    if (w.plcValue != w.fileValue) {
      AppendChange(state, w.name + ": PLC " + std::to_string(w.plcValue) + ", file " +
                              std::to_string(w.fileValue) + "\r\n");
    }
  }
  session.desktop().MessageBox({result.text, kVerifyCaption, MbButtons::Ok,
                                result.verdict == VerifyVerdict::Identical ||
                                        result.verdict == VerifyVerdict::PerUnitOnly
                                    ? MbIcon::Information
                                    : MbIcon::Warning,
                                MbOwner::MainWindow});
  FinishRun(session, {kRunVerify, VerdictText(result.verdict), VerdictWord(result.verdict), false});
  CloseLogFile(session);
  return result;
}

void VerifyFromMenu(Session& session) {
  // The port box names a port only on the port page; an update under way keeps the line.
  if (session.state.wizard.wizardState != WizardState::Port) return;
  Desktop& desktop = session.desktop();
  OpenFileRequest request;
  request.title = "Verify the PLC's program against a COD file";
  request.filters = {{"COD File (*.COD)", "*.COD"}, {"Updater File (*.UPD)", "*.UPD"}};
  request.initialPath = session.state.image.codFilePath;
  request.defaultExtension = "cod";
  const OpenFileResult chosen = desktop.OpenFile(request);
  // Leaving the file dialog without a choice starts no run and keeps the session as it was.
  if (!chosen.chosen) return;
  const CursorKind previous = desktop.SetCursor(CursorKind::Wait);
  VerifyProgram(session, desktop.PortBoxText(), chosen.path);
  desktop.SetCursor(previous);
}

int VerifyExitStatus(const VerifyResult& result) { return ExitStatusOf(VerdictWord(result.verdict)); }

}  // namespace velunor
