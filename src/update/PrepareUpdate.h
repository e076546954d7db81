// src/update/PrepareUpdate.h
//
// The preparation behind the wizard's Next: IdentifyAndRead, SelectCodFile, then
// PrepareImage, stopping at the first that fails. PrepareImage loads the COD file and
// patches it by mode:
//   carry-over (overwriteSettings off): serial number, DM words and T48, the PLC's relay
//     words;
//   default (overwriteSettings on): the serial number only; the settings the file's values
//     replace in the instrument are listed;
//   production: serial number, the relay flag words of the configuration wizard and the
//     edited parameters, then the modified file is saved with a preview report.
// Every mode seals the image with its checksum and compares it with the program read back;
// then the program read back is saved as a backup (update/ProgramBackup.h). When the read-back
// equals the sealed image (state.image.plcHoldsImage) and the run's options skip an identical
// program, the preparation ends there instead, with outcome already-current and no backup:
// the run writes nothing to the PLC.
#pragma once

namespace velunor {

struct Session;

inline constexpr const char* kAlreadyCurrentText =
    "The PLC already holds exactly this program: nothing was written to it";

// True when the ProgramImage is ready to be transferred.
bool PrepareUpdate(Session& session);
bool PrepareImage(Session& session);

}  // namespace velunor
