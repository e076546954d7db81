#include "app/Restore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/ExitStatus.h"
#include "app/SavedProgramProof.h"
#include "app/RunRecord.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/FileStore.h"
#include "core/Session.h"
#include "core/TypedText.h"
#include "image/CodFile.h"
#include "image/Patterns.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "plc/ProgramReadBack.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"
#include "update/IdentifyPlc.h"
#include "update/ProgramBackup.h"
#include "update/RunOutcome.h"
#include "update/TransferProgram.h"

namespace velunor {

namespace {

std::string SerialText(int serial) { return serial < 0 ? std::string("(none)") : std::to_string(serial); }

// "20261221T223500Z.upd" -> "2026-12-21 22:35:00 UTC"; empty for any other name.
std::string TimeOfBackupName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() != 20 || name[8] != 'T' || name[15] != 'Z' || name.substr(16) != ".upd") return {};
  for (const int k : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}) {
    if (name[k] < '0' || name[k] > '9') return {};
  }
  return name.substr(0, 4) + "-" + name.substr(4, 2) + "-" + name.substr(6, 2) + " " +
         name.substr(9, 2) + ":" + name.substr(11, 2) + ":" + name.substr(13, 2) + " UTC";
}

std::string TimeText(const UtcTime& t) {
  return Format("%04d-%02d-%02d %02d:%02d:%02d UTC", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The serial number the program loads, found where the update's serial search finds it:
// the first of the four instruction forms present, its word behind the instruction byte.
int SerialOfProgram(const std::vector<std::uint8_t>& cod) {
  const std::size_t count = cod.size() - 1;
  std::vector<std::uint8_t> image(count + kFirstProgramIndex, 0);
  const auto head = ImageHead(count);
  std::copy(head.begin(), head.end(), image.begin());
  std::copy(cod.begin() + 1, cod.end(), image.begin() + kFirstProgramIndex);
  for (const auto& pattern : kSerialPatterns) {
    const int found = FindInProgram(image.data(), static_cast<int>(cod.size()), pattern.data(),
                                    static_cast<int>(pattern.size()));
    if (found >= 0) return image[found + 1] << 8 | image[found + 2];
  }
  return -1;
}

// A box's text as a log line and a status line show it: its lines joined by a space (a line
// break there would read as "..").
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string RestoreField(const RestoreResult& r) {
  std::string verify = "null";
  if (r.verified) verify = std::string("\"") + VerdictWord(r.verify.verdict) + "\"";
  return std::string("{\"fileSerial\":") + (r.file.serial < 0 ? "null" : std::to_string(r.file.serial)) +
         ",\"proof\":" + (r.file.proof ? "true" : "false") +
         ",\"forced\":" + (r.forced ? "true" : "false") + ",\"verify\":" + verify + "}";
}

// "2026-12-21T22:35:00Z" -> "2026-12-21 22:35:00 UTC"; empty for any other text.
std::string TimeOfProof(const std::string& iso) {
  if (iso.size() != 20 || iso[10] != 'T' || iso[19] != 'Z') return {};
  return iso.substr(0, 10) + " " + iso.substr(11, 8) + " UTC";
}

bool ImageHoldsFile(const SessionState& state, const std::vector<std::uint8_t>& file) {
  if (file.empty() || state.image.codByteCount != static_cast<std::int32_t>(file.size())) return false;
  return std::equal(file.begin() + 1, file.end(), state.image.ProgramImage.begin() + kFirstProgramIndex);
}

}  // namespace

RestoreFile ReadRestoreFile(Session& session, const std::string& path) {
  RestoreFile result;
  const auto file = session.files.OpenToRead(path);
  if (!file) {
    result.problem = kCannotReadFileText;
    return result;
  }
  result.savedAt = TimeOfBackupName(path);
  if (result.savedAt.empty()) result.savedAt = TimeText(UtcFromTimeT(file->ModifiedTime()));
  const long long size = file->Size();
  if (size <= 0) {
    result.problem = kEmptyFileText;
    return result;
  }
  if (size > kMaxCodFileSize) {
    result.problem = Format(kTooLargeFormat, size, kMaxCodFileSize);
    return result;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(*file, bytes)) {
    result.problem = kCannotReadFileText;
    return result;
  }
  if (bytes[0] != 0x02) {
    result.problem = Format(kNotSavedProgramFormat, bytes[0]);
    return result;
  }
  if (bytes.size() < 2) {
    result.problem = kNoProgramText;
    return result;
  }
  result.programBytes = static_cast<int>(bytes.size()) - 1;
  result.serial = SerialOfProgram(bytes);
  const ProofCheck check = CheckSavedProgramProof(session, path, bytes);
  result.bytes = std::move(bytes);
  switch (check.verdict) {
    case ProofVerdict::Matches:
      result.proof = check.proof;
      if (const std::string at = TimeOfProof(check.proof->savedAt); !at.empty()) result.savedAt = at;
      break;
    case ProofVerdict::Missing: result.noProof = check.problem; break;
    case ProofVerdict::Refused: result.problem = check.problem; break;
  }
  return result;
}

std::string BackupsFolder(const Session& session, int serial) {
  return session.platform.rootFolder + kBackupFolderName + "/" + (serial > 0 ? std::to_string(serial) + "/" : "");
}

std::string RestoreQuestion(const std::string& path, const RestoreFile& file, int instrumentSerial,
                            int plcBytes, const std::string& readAt) {
  std::string text = "Write the program saved in\n" + path + "\nback to the PLC?\n\nThe file: serial number " +
                     SerialText(file.serial) + ", " + std::to_string(file.programBytes) + " bytes, saved " +
                     file.savedAt + "\nThe instrument: serial number " + SerialText(instrumentSerial) + ", " +
                     (plcBytes < 0 ? std::string("its program not read") : std::to_string(plcBytes) + " bytes") +
                     ", read " + readAt;
  if (instrumentSerial < 0 || file.serial != instrumentSerial) {
    text += "\n\nInstrument " + SerialText(instrumentSerial) + " gets the program of instrument " +
            SerialText(file.serial) + ".";
  }
  if (!file.proof) text += "\nThe file has no proof: it cannot be checked.";
  return text;
}

RestoreResult RestoreProgram(Session& session, const std::string& portName,
                             const std::string& path, bool force, bool confirmed) {
  SessionState& state = session.state;
  Desktop& desktop = session.desktop();
  // The program goes back exactly as saved: no mode of the update patches it or keeps a
  // production record of it. The restore reads the program back against the file itself,
  // so the update's verify after write would only read it twice.
  const bool productionMode = state.options.productionMode;
  const bool verifyAfter = state.options.verifyAfter;
  state.options.productionMode = false;
  state.options.verifyAfter = false;
  state.link.portName = FirstCharacters(portName, kPortNameCapacity);
  BeginRun(session);
  ClearRunReadings(state);
  state.readings.serialNumber = 0;
  state.record.updateSucceeded = false;
  state.image.codFilePath = path;
  state.image.codByteCount = 0;
  state.image.replaced.clear();
  LogEvent(session, EV_INFO, key::kTitle, "Restore");
  LogEvent(session, EV_INFO, key::kMessage, "Restore " + path);

  RestoreResult result;
  bool imageSent = false;
  // The heading is the box's first line; the verify's report, where there is one, follows
  // in the box.
  auto finish = [&](const std::string& outcomeWord, const std::string& heading, MbIcon icon) {
    result.outcome = outcomeWord;
    result.text = heading;
    if (result.verified) result.text += "\n" + result.verify.text;
    if (session.Interrupted()) result.outcome = outcome::kInterrupted;
    LogEvent(session, EV_INFO, key::kMessage, OneLine(heading));
    desktop.MessageBox({result.text, kRestoreCaption, MbButtons::Ok, icon, MbOwner::MainWindow});
    ClosePort(session);
    state.record.restoreFacts = RestoreField(result);
    FinishRun(session, {kRunRestore, heading, result.outcome, imageSent});
    CloseLogFile(session);
    state.options.productionMode = productionMode;
    state.options.verifyAfter = verifyAfter;
    return result;
  };

  result.file = ReadRestoreFile(session, path);
  if (!result.file.problem.empty()) {
    const std::string text = "Cannot restore " + path + ": " + result.file.problem + ".";
    LogEvent(session, EV_ERROR, "Restore", text);
    NoteRunCause(state, text);
    return finish(outcome::kCodFileError, text + "\nNothing was written to the PLC.", MbIcon::Error);
  }
  if (!result.file.proof && !force) {
    const std::string text = "Cannot restore " + path + ": " + result.file.noProof + ".";
    LogEvent(session, EV_ERROR, "Restore", text);
    NoteRunCause(state, text);
    return finish(outcome::kCodFileError, text + "\nNothing was written to the PLC.", MbIcon::Error);
  }
  LogEvent(session, EV_INFO, "Restore", "S/N in file: " + SerialText(result.file.serial));
  // The image is the saved program behind the frame head and before its sum, as the update
  // frames any COD file; nothing is patched into it. It must be the bytes just checked.
  if (!LoadCodFile(session) || !ImageHoldsFile(state, result.file.bytes)) {
    const std::string text = "Cannot restore " + path + ": " + kFileChangedText + ".";
    NoteRunCause(state, text);
    return finish(outcome::kCodFileError, text + "\nNothing was written to the PLC.", MbIcon::Error);
  }
  SealImage(session);
  // Loading empties the change list: what the restore does is listed after it.
  AppendChange(state, "Restore: " + path + "\r\n");
  AppendChange(state, "Serial number in the file: " + SerialText(result.file.serial) + ", saved " +
                          result.file.savedAt + "\r\n");
  if (!result.file.proof) {
    result.forced = true;
    const std::string text = Format(kUnprovedForcedFormat, path.c_str());
    LogEvent(session, EV_WARNING, "Restore", text);
    AppendChange(state, text + "\r\n");
  }

  // Greeted and its serial number read as the update reads them.
  const PlcIdentity identity = IdentifyPlc(session, {});
  if (identity.end == IdentifyEnd::NoPort) {
    return finish(outcome::kNoPort, "Cannot Open " + state.link.portName + "!", MbIcon::Error);
  }
  if (identity.end == IdentifyEnd::Identified) {
    session.clock.Sleep(50);
    SendCq(session);
  }
  if (PortVanished(session)) {
    return finish(outcome::kNoPort, PortWentAwayText(state.link.portName) + ". Nothing was written to the PLC.",
                  MbIcon::Error);
  }
  if (identity.end != IdentifyEnd::Identified) {
    const std::string text = "No answer from the PLC on " + state.link.portName + ". Nothing was written.";
    NoteRunCause(state, text);
    return finish(outcome::kNoCommunication, text, MbIcon::Error);
  }
  result.instrumentSerial = identity.serialNumber;
  state.readings.serialNumber = std::max(result.instrumentSerial, 0);
  // A serial number the PLC does not give is no match for any file.
  if (result.instrumentSerial < 0 || result.file.serial != result.instrumentSerial) {
    const std::string fileSerial = SerialText(result.file.serial);
    const std::string plcSerial =
        result.instrumentSerial < 0 ? std::string(kUnreadSerialText) : std::to_string(result.instrumentSerial);
    if (!force) {
      const std::string text = Format(kOtherInstrumentFormat, fileSerial.c_str(), plcSerial.c_str());
      LogEvent(session, EV_ERROR, "Restore", OneLine(text));
      NoteRunCause(state, text);
      return finish(outcome::kWrongInstrument, text, MbIcon::Error);
    }
    result.forced = true;
    const std::string text = Format(kForcedFormat, fileSerial.c_str(), plcSerial.c_str());
    LogEvent(session, EV_WARNING, "Restore", text);
    AppendChange(state, text + "\r\n");
  }
  if (session.Interrupted()) return finish(outcome::kInterrupted, "Interrupted; nothing was written.", MbIcon::Warning);

  // The program about to be replaced is read back and saved first, as before an update's
  // write; without that way back nothing is written unless the run goes on without one.
  desktop.SetProgressRange(0, 300);
  const ReadBack before = ReadProgramBack(session, state.link.portName, kReadingStepStatus);
  if (PortVanished(session)) {
    return finish(outcome::kNoPort, PortWentAwayText(state.link.portName) + ". Nothing was written to the PLC.",
                  MbIcon::Error);
  }
  if (before == ReadBack::Whole && state.link.readBackWhole) {
    result.plcProgramBytes = static_cast<int>(CodFileOfReadBack(state).size()) - 1;
  }
  BackUpProgram(session);
  if (!GoOnWithoutBackup(session)) {
    return finish(outcome::kSaveError, state.record.runCause + ". Nothing was written to the PLC.", MbIcon::Warning);
  }
  if (session.Interrupted()) return finish(outcome::kInterrupted, "Interrupted; nothing was written.", MbIcon::Warning);
  if (!confirmed) {
    const UtcTime now = session.platform.utcNow ? session.platform.utcNow() : UtcTime{};
    const std::string question =
        RestoreQuestion(path, result.file, result.instrumentSerial, result.plcProgramBytes, TimeText(now));
    const int answer = desktop.MessageBox(
        {question, kRestoreCaption, MbButtons::YesNo, MbIcon::Question, MbOwner::MainWindow});
    if (answer != kIdYes) return finish(outcome::kCancelled, kRestoreCancelledText, MbIcon::Information);
  }

  desktop.SetProgressRange(0, 400);
  LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 0);
  TransferProgram(session);
  imageSent = state.record.transferStage >= TransferStage::WriteSent;
  if (!state.record.updateSucceeded) {
    // The transfer has said why in its own box and noted the outcome.
    const std::string word = state.record.runOutcome.empty() ? outcome::kNotComplete : state.record.runOutcome;
    const std::string text = word == outcome::kNeedsReboot
                                 ? std::string("The program was written, but the PLC did not come back: power-cycle the instrument.")
                                 : "The program was not restored: " + word + ".";
    return finish(word, text, MbIcon::Warning);
  }

  LogEvent(session, EV_INFO, key::kTitle, "Restore: verifying");
  desktop.SetProgressRange(0, 300);
  LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 0);
  result.verify = CompareProgramWithBytes(session, path, result.file.bytes);
  result.verified = true;
  LogEvent(session, EV_INFO, key::kMessage, std::string("Verify: ") + VerdictText(result.verify.verdict));
  switch (result.verify.verdict) {
    case VerifyVerdict::Identical:
      return finish(outcome::kRestored, kRestoredText, MbIcon::Information);
    case VerifyVerdict::Unreadable:
      return finish(outcome::kCannotBeRead, kRestoreUnreadText,
                    MbIcon::Warning);
    case VerifyVerdict::PerUnitOnly:
    case VerifyVerdict::ProgramDiffers:
      break;
  }
  return finish(outcome::kProgramDiffers, kRestoreDiffersText,
                MbIcon::Warning);
}

void RestoreFromMenu(Session& session) {
  // As the verify: the port box names a port only on the port page.
  if (session.state.wizard.wizardState != WizardState::Port) return;
  Desktop& desktop = session.desktop();
  OpenFileRequest request;
  request.title = "Restore a saved program to the PLC";
  request.filters = {{"Saved program (*.upd)", "*.upd"}, {"All files (*)", "*"}};
  // The instrument last seen in this session has its own folder, where its backups lie.
  const int serial = session.state.readings.serialNumber;
  request.initialFolder = BackupsFolder(session);
  if (serial > 0 && session.files.NameTaken(BackupsFolder(session, serial))) {
    request.initialFolder = BackupsFolder(session, serial);
  }
  request.defaultExtension = "upd";
  const OpenFileResult chosen = desktop.OpenFile(request);
  if (!chosen.chosen) return;
  // A refused file is said, and recorded, by the restore itself, which also asks before
  // it writes.
  const CursorKind previous = desktop.SetCursor(CursorKind::Wait);
  desktop.ShowElement(ctl::kProgressBar, true);
  RestoreProgram(session, desktop.PortBoxText(), chosen.path, false);
  // Back to the port page as it was, its status line saying how the restore ended.
  desktop.SetElementText(ctl::kHeading, WelcomeHeading());
  desktop.ShowElement(ctl::kProgressBar, false);
  desktop.SetCursor(previous);
}

int RestoreExitStatus(const RestoreResult& result) { return ExitStatusOf(result.outcome); }

}  // namespace velunor
