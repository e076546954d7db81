// src/image/SaveCod.h
//
// Saving the modified COD file in production mode: the program bytes of the sealed image,
// behind the leading byte 0x02, go to "KVR_<serial>.COD" in the instrument's model folder
// (created when missing), which becomes the report folder; then the report gathered so far
// is written there as "preview.htm". The file is replaced atomically, so a failed write
// leaves the previous file as it was; it is reported as a file that could not be created.
#pragma once

namespace velunor {

struct Session;

// False only when the operator cancels at the folder error box.
bool SaveModifiedCod(Session& session);

inline constexpr const char* kFolderErrorCaption = "Creating Fodler";

}  // namespace velunor
