// src/core/MessageBoxAnswers.h
//
// The answer policy every front end shares. ButtonsOf is the one table from a button set
// to its buttons, in the order they are shown, each with its result code, the word a
// typed answer may use ("yes", or its first letter) and its caption. SafeAnswer is what a
// box takes when nobody can answer it (no front end, end of input): the request's own safe
// answer where it names one, else Cancel, No or Abort, else OK; never "go on". GoOnAnswer
// is what a box takes for a script that said yes to everything (--yes): the answer that lets
// the run go on, OK, Yes (No where Yes aborts) or Retry, never Ignore, and the safe answer
// for a box only an operator may answer (MessageBoxRequest::operatorOnly). CloseAnswer
// is what a box closed without a press (Esc, the close box) answers: Cancel where there is
// one, OK for an OK-only box; 0 for a box that cannot be closed that way. DefaultAnswer is
// the button Enter presses on a desktop: the first, but the safe answer on a box only an
// operator may answer, so a key pressed out of habit never writes without a way back.
#pragma once

#include <span>
#include <string>

#include "core/Desktop.h"

namespace velunor {

struct BoxButton {
  int result;            // an MbResult
  const char* word;      // "ok", "cancel", "yes", "no", "abort", "retry", "ignore"
  const char* caption;   // "OK", "Cancel", "&Yes", ...
};

std::span<const BoxButton> ButtonsOf(MbButtons buttons);
int SafeAnswer(const MessageBoxRequest& request);
int GoOnAnswer(const MessageBoxRequest& request);
int CloseAnswer(MbButtons buttons);
int DefaultAnswer(const MessageBoxRequest& request);

// The path chosen in an open-file dialog with the default extension added: when the file
// name (after the last '/') has no extension, that is nothing after its last '.', it gets
// "." and the extension ("x" and "x." both become "x.cod"). A path ending in '/' and an
// empty extension leave the path as it is.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace velunor
