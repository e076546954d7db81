// src/update/SelectCodFile.h
//
// The second phase of a preparation: deciding which COD file is loaded. In production mode
// it is "KVR_FFFF.COD" in the model folder of the serial number; outside it, the autostart
// file beside the program. When that file does not exist (a folder of that name counts as
// existing) the operator chooses one in the open-file dialog, which starts with the file
// found or chosen last in this process. A file named on the command line
// (options.namedCodFile) is taken in place of all of these. No PLC traffic happens here.
#pragma once

namespace velunor {

struct Session;

// True when codFilePath names the file to load.
bool SelectCodFile(Session& session);

inline constexpr const char* kDefaultCodName = "KVR_FFFF.COD";
// The caption of the box that reports the missing default file, and the warning logged
// when the operator then gives up.
inline constexpr const char* kDefaultMissingCaption = "Default COD file not found";

}  // namespace velunor
