// src/app/Restore.h
//
// Puts a saved program back: a backup (backups/<serial>/<UTC time>.upd) or a service
// download, in the data.upd format (02, then the program). The file is checked before the
// line is touched: a file that is empty, holds no program, does not begin with 02 or is
// larger than any program is refused (outcome "cod-file-error"), and so is one that does
// not match the proof beside it (app/SavedProgramProof.h: cut, padded, altered, a program
// not whole by its length field and sum). A file without a proof is refused alike unless
// the restore is forced, and then said so. Then the PLC is greeted and its serial number
// read as the update reads it (DM109, else DM9); a file whose program loads another serial
// number, or none, or a PLC whose serial number cannot be read, is refused with nothing
// written (outcome "wrong-instrument") unless the restore is forced. The PLC's program is
// read back and saved as an update saves it before its write (update/ProgramBackup.h),
// with no write when that fails unless the run goes on without a backup ("save-error"),
// and a question naming both serial numbers, sizes and times is asked before the write
// unless the caller confirmed it beforehand; its safe answer is No ("cancelled"). The
// program is written exactly as checked, with no patch, framed as the update frames a COD
// file, by the update's own transfer (stop, write, start, final test); then the PLC's
// program is read back and compared with the checked bytes (app/Verify.h). Only an
// identical read-back is "restored"; a difference is "program-differs", a read-back that
// is not whole and sound "cannot-be-read", and a refused write, a PLC that does not come
// back or a vanished port end as the update's do. One box says the result, one run record
// (kind "restore") keeps it, the port is closed afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Verify.h"
#include "image/BackupProof.h"

namespace velunor {

struct Session;

inline constexpr const char* kRestoreCaption = "Restore";

// What a saved-program file holds, as far as can be known without the PLC.
struct RestoreFile {
  std::string problem;        // why it is refused; empty for a sound file
  int programBytes = -1;
  int serial = -1;            // the serial number its program loads; -1 where it loads none
  std::string savedAt;        // "2026-12-21 22:35:00 UTC": the proof's time, the backup's name, else the file's time
  std::vector<std::uint8_t> bytes;   // the file as read (and checked, where problem is empty)
  std::optional<BackupProof> proof;  // the proof it matches; none when it has none
  std::string noProof;        // why it has none (the restore refuses it unless forced)
};

// Reads and checks the file at `path`; logs nothing.
RestoreFile ReadRestoreFile(Session& session, const std::string& path);

struct RestoreResult {
  std::string outcome;        // the run record's word (update/RunOutcome.h)
  RestoreFile file;
  int instrumentSerial = -1;  // -1 when the PLC was not reached or its serial number not read
  bool forced = false;        // another instrument's program, or a file without a proof, on purpose
  int plcProgramBytes = -1;   // the program the PLC held before, as read back; -1 when not whole
  bool verified = false;      // the comparison afterwards ran
  VerifyResult verify;
  std::string text;           // what the operator was shown
};

// Restores the file at `path` to the PLC on `portName`; `force` writes another instrument's
// program, or a file without a proof, too; `confirmed` (a script's --transfer) writes
// without the question.
RestoreResult RestoreProgram(Session& session, const std::string& portName,
                             const std::string& path, bool force, bool confirmed = false);

// The menu entry, on the port page only: the file from the open-file dialog (starting in
// the backups folder of the instrument last seen, else the backups folder), then
// RestoreProgram on the port box's port with the wait cursor and the progress bar; nothing
// happens when the dialog is cancelled. It offers no force.
void RestoreFromMenu(Session& session);

// The backups folder: <root>/backups/; with a serial number, <root>/backups/<serial>/.
std::string BackupsFolder(const Session& session, int serial = -1);

// The question asked before the write: the file, and both the file's and the instrument's
// serial number, program size and time (`plcBytes` -1 when the PLC's program was not read).
std::string RestoreQuestion(const std::string& path, const RestoreFile& file, int instrumentSerial,
                            int plcBytes, const std::string& readAt);

int RestoreExitStatus(const RestoreResult& result);

// The refusals' texts.
inline constexpr const char* kEmptyFileText = "the file is empty";
inline constexpr const char* kNoProgramText = "the file holds no program";
inline constexpr const char* kNotSavedProgramFormat =
    "the file is not a saved program: its first byte is %02X, not 02";
inline constexpr const char* kTooLargeFormat =
    "the file is too large for a program: %lld bytes, at most %d";
inline constexpr const char* kCannotReadFileText = "the file cannot be read";
inline constexpr const char* kOtherInstrumentFormat =
    "The file holds the program of instrument %s; this instrument is %s.\n"
    "Nothing was written to the PLC.";
inline constexpr const char* kUnreadSerialText = "unknown (its serial number cannot be read)";
inline constexpr const char* kForcedFormat =
    "Restoring the program of instrument %s to instrument %s, as forced";
inline constexpr const char* kUnprovedForcedFormat =
    "Restoring %s, which has no proof and so cannot be checked, as forced";
inline constexpr const char* kRestoreCancelledText = "Restore cancelled; nothing was written to the PLC.";
inline constexpr const char* kFileChangedText = "the file changed while it was read";
inline constexpr const char* kRestoredText = "Program restored: the PLC holds the file's program.";
inline constexpr const char* kRestoreDiffersText =
    "The program was written, but the PLC's program read back differs from the file.";
inline constexpr const char* kRestoreUnreadText =
    "The program was written, but it could not be read back whole to compare.";

}  // namespace velunor
