// src/update/SaveModifiedCod.h
//
// The production save of the preparation: the model folder, then the modified COD file and
// the preview report (image/SaveCod.h). When the folder cannot be created the operator is
// told why and chooses: OK saves anyway (the file then cannot be written, which is logged),
// Cancel stops the programming.
#pragma once

namespace velunor {

struct Session;

// False only when the operator cancels at the folder error box.
bool SaveModifiedCod(Session& session);

inline constexpr const char* kFolderErrorCaption = "Creating Fodler";

}  // namespace velunor
