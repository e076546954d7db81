// src/cli/TerminalDialogs.h
//
// The terminal's drivers of the three modal dialogs: the configuration pages, the serial
// number dialog and the parameter editor. Each shows its page as lines on the terminal and
// works the dialog's model with the answers read from the input, or taken first from the
// command line's (cli/PreAnswers.h), each shown after its prompt as if typed; one the dialog
// refuses ends the dialog with its cancel and is kept as the terminal's refusedAnswer().
#pragma once

#include <cstddef>

#include "cli/PreAnswers.h"
#include "core/DialogModel.h"

namespace velunor::cli {

class TerminalDesktop;

class TerminalDialogs {
 public:
  // `answers` are the terminal's command-line answers, taken from as they are used.
  TerminalDialogs(TerminalDesktop& terminal, PreAnswers& answers) : terminal_(terminal), answers_(answers) {}

  // Drives the dialog (initialised and active) until it ends; a dialog of another template
  // is left as it is.
  void Run(DialogModel& dialog);

 private:
  void RunConfig(DialogModel& dialog);
  void RunSerial(DialogModel& dialog);
  void RunParam(DialogModel& dialog);

  TerminalDesktop& terminal_;
  PreAnswers& answers_;
  std::size_t configPagesTaken_ = 0;
};

}  // namespace velunor::cli
