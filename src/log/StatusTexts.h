// src/log/StatusTexts.h
//
// What the status line says when the operator stops a preparation, one text for each way
// of stopping it. The routines that stop live in several layers (the serial number patch,
// the parameter editor, the identification, the configuration wizard), so the texts are
// kept here, in the lowest layer that shows a status line.
#pragma once

namespace velunor {

// Cancel at the serial number question or in the configuration wizard.
inline constexpr const char* kUserBreakText = "User break";
// Yes at the question after a reading with errors or warnings (also logged under this
// name), or the serial number dialog left without a number.
inline constexpr const char* kUserAbortText = "User abort";
// The parameter editor cancelled.
inline constexpr const char* kStoppedByUserText = "Stopped by user  **";

}  // namespace velunor
