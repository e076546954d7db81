// src/update/EditParameters.h
//
// The operator edits the parameter table (image/ParamEditor.h) in dialog 107, whose
// procedure is app/ParamDialog.h, made by the session's dialog factory. The main window is
// hidden while the dialog is up.
#pragma once

namespace velunor {

struct Session;

// True when the operator confirmed the dialog with Next.
bool EditParameters(Session& session);

}  // namespace velunor
