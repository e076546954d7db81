// src/image/SaveCod.h
//
// Saving the modified COD file in production mode, in two steps. CreateModelFolder makes
// the instrument's model folder the report folder and creates it when missing; a folder
// that cannot be created comes back with the text that says why. WriteModifiedCod then
// writes the program bytes of the sealed image, behind the leading byte 0x02, under the
// pending name "KVR_<serial>.pending.COD" there (image/ProductionRecord.h: it becomes the
// instrument's record only once the PLC is ready with it), and the report gathered so far
// as "preview.htm". The file is replaced atomically, so a failed write leaves the previous
// file as it was; it is reported as a file that could not be created, and codSaveProblem
// says why. Nothing here asks: whether to go on without the file is the preparation's
// question (update/SaveModifiedCod.h).
#pragma once

#include <string>

namespace velunor {

struct Session;

struct ModelFolder {
  bool usable = true;      // created now or there already
  std::string errorText;   // when not usable: the system's reason and the folder
};

ModelFolder CreateModelFolder(Session& session);
// True when the modified COD file was written (pendingCodPath names it).
bool WriteModifiedCod(Session& session);

}  // namespace velunor
