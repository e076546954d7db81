// src/update/SaveModifiedCod.h
//
// The production save of the preparation: the model folder, then the modified COD file
// under its pending name and the preview report (image/SaveCod.h). When the folder cannot
// be created the operator is told why and chooses: OK saves anyway, Cancel stops the
// programming. When the COD file cannot be written (a folder that is not writable, a full
// disk) the operator learns it before the transfer and decides: Yes programs the PLC
// without that record (the run record then lists it as not saved), No stops; No is the
// safe answer a box nobody answers takes.
#pragma once

namespace velunor {

struct Session;

// False when the operator cancels at the folder error box or stops at the save error box.
bool SaveModifiedCod(Session& session);

inline constexpr const char* kFolderErrorCaption = "Creating Fodler";
inline constexpr const char* kCodNotSavedCaption = "Saving COD File";
inline constexpr const char* kCodNotSavedQuestion =
    "Without it this instrument has no record of the program it gets.\r\n"
    "Transfer the program to the PLC anyway?";
inline constexpr const char* kCodNotSavedStatus = "The modified COD file could not be saved";

}  // namespace velunor
